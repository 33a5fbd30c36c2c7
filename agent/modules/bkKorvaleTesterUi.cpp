// The agent's GUI module: shows a message box with Qt. The agent opens it only when it has a box
// to show, so an agent that shows none never loads Qt.
#include <memory>

#include <QApplication>
#include <QMessageBox>

#include "agent/modules/ModuleEntry.h"
#include "platform/MessageBox.h"

namespace {

using platform::MessageBox;

QMessageBox::Icon iconOf(int flags)
{
    switch (flags & 0x70) {
    case MessageBox::Critical:
        return QMessageBox::Critical;
    case MessageBox::Question:
        return QMessageBox::Question;
    case MessageBox::Exclamation:
        return QMessageBox::Warning;
    case MessageBox::Information:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButtons buttonsOf(int flags)
{
    switch (flags & 7) {
    case MessageBox::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageBox::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    default:
        return QMessageBox::Ok;
    }
}

int resultOf(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Cancel:
        return MessageBox::Cancel;
    case QMessageBox::Yes:
        return MessageBox::Yes;
    case QMessageBox::No:
        return MessageBox::No;
    default:
        return MessageBox::Ok;
    }
}

} // namespace

/// Shows a modal message box (UTF-8 texts, the design's flags) and returns the button that closed it.
KORVALE_MODULE_ENTRY int bkKorvaleTesterShowMessage(const char* text, int flags, const char* title)
{
    static int argc = 1;
    static char programName[] = "bkKorvaleTester";
    static char* argv[] = {programName, nullptr};
    std::unique_ptr<QApplication> application;
    if (!QCoreApplication::instance())
        application = std::make_unique<QApplication>(argc, argv);

    QMessageBox box(iconOf(flags), QString::fromUtf8(title), QString::fromUtf8(text), buttonsOf(flags));
    box.exec();
    return resultOf(box.standardButton(box.clickedButton()));
}
