#include "platform/ui/MessageBoxQt.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/MessageBox.h"

namespace korvale::platform::ui {

namespace {

std::optional<int>& nextAnswer()
{
    static std::optional<int> answer;
    return answer;
}

std::optional<MessageBoxQt::Prompt>& lastPromptSlot()
{
    static std::optional<MessageBoxQt::Prompt> prompt;
    return prompt;
}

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

} // namespace

int MessageBoxQt::show(QWidget* parent, const QString& text, int flags, const QString& title)
{
    const QString caption = title.isEmpty() ? QString::fromStdString(MessageBox::defaultTitle()) : title;
    lastPromptSlot() = Prompt{text, flags, caption};
    if (auto answer = std::exchange(nextAnswer(), std::nullopt))
        return *answer;

    QMessageBox box(iconOf(flags), caption, text, QMessageBox::NoButton, parent);
    const int buttons = flags & 7;
    if (buttons == MessageBox::YesNo) {
        box.addButton(QMessageBox::Yes);
        box.addButton(QMessageBox::No);
    } else if (buttons == MessageBox::OkCancel) {
        box.addButton(QMessageBox::Ok);
        box.addButton(QMessageBox::Cancel);
    } else {
        box.addButton(QMessageBox::Ok);
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return MessageBox::Yes;
    case QMessageBox::No:
        return MessageBox::No;
    case QMessageBox::Cancel:
        return MessageBox::Cancel;
    default:
        return MessageBox::Ok;
    }
}

void MessageBoxQt::install()
{
    MessageBox::setPresenter([](std::string_view text, int flags, std::string_view title) {
        return show(QApplication::activeWindow(), QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                    flags, QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
    });
}

void MessageBoxQt::setNextAnswer(int answer)
{
    nextAnswer() = answer;
}

std::optional<MessageBoxQt::Prompt> MessageBoxQt::lastPrompt()
{
    return lastPromptSlot();
}

void MessageBoxQt::reset()
{
    nextAnswer().reset();
    lastPromptSlot().reset();
}

} // namespace korvale::platform::ui
