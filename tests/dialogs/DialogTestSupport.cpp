/*
 * Acts on widgets as a user would, and reads back what the dialog tests compare. Clicks and keys
 * are sent through QTest, so they take the same event path as real input. The fake chooser stores
 * the title and start folder it is given and returns the preset answer at once.
 */
#include "tests/dialogs/DialogTestSupport.h"

#include <QComboBox>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace korvale::dialogtest {

void click(QWidget* target)
{
    QWidget* window = target->window();
    // The window must have been shown before, as it has no window handle until then. The target's
    // centre is converted to window coordinates.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, target->mapTo(window, target->rect().center()));
}

bool keyInOpenList(QComboBox* list, Qt::Key key)
{
    list->setFocus(Qt::TabFocusReason);
    list->showPopup();
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup)
        return false;
    // The key goes to the focused widget inside the popup, or to the popup itself when none has
    // the focus.
    QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, key);
    QApplication::processEvents();
    return true;
}

QString spokenText(QObject* control, QAccessible::Text t)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    return accessible ? accessible->text(t) : QString();
}

bool buttonEnabled(const QWidget* button)
{
    return button->property("Enabled").toBool();
}

std::map<std::filesystem::path, std::string> filesUnder(const std::filesystem::path& folder)
{
    std::map<std::filesystem::path, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() != ".lock")
            files[entry.path()] = readFile(entry.path());
    return files;
}

std::string FakeChooser::browseForFolder(void*, std::string_view t, std::string_view start)
{
    title = t;
    startedAt = start;
    return answer;
}

std::string FakeChooser::chooseFile(void*, std::string_view, std::string_view, std::int32_t, std::string_view)
{
    return {};
}

} // namespace korvale::dialogtest
