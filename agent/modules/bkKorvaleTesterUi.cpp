// The agent's GUI module: shows a message box with Qt. The agent opens it only when it has a box
// to show, so an agent that shows none never loads Qt.
#include <memory>

#include <QApplication>

#include "agent/modules/ModuleEntry.h"
#include "platform/ui/FontSetup.h"
#include "platform/ui/MessageBoxQt.h"

KORVALE_MODULE_ENTRY int bkKorvaleTesterShowMessage(const char* text, int flags, const char* title)
{
    static int argc = 1;
    static char programName[] = "bkKorvaleTester";
    static char* argv[] = {programName, nullptr};
    std::unique_ptr<QApplication> application;
    if (!QCoreApplication::instance()) {
        application = std::make_unique<QApplication>(argc, argv);
        // The box is in the windows' font, which only the program's own fonts hold.
        korvale::platform::ui::FontSetup::addWineFonts();
    }
    return korvale::platform::ui::MessageBoxQt::show(nullptr, QString::fromUtf8(text), flags, QString::fromUtf8(title));
}
