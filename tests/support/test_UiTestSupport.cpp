// The widget tests' own helpers: a control found by its name, and the answer to a window a test waits for.
#include <stdexcept>
#include <string>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "tests/support/UiTestSupport.h"
#include "tests/support/WhenShown.h"

using namespace korvale;
using uitest::child;
using uitest::WhenShown;

namespace {

// A window with a control array element, a menu item, a name used twice, and a dialog it owns
// whose control shares a name with the window's own.
class Lookup : public testing::Test {
protected:
    Lookup()
    {
        window.setObjectName(QStringLiteral("frmSample"));
        // One level down, so finding its controls takes recursion.
        auto* frame = new QWidget(&window);
        (new QLineEdit(frame))->setObjectName(QStringLiteral("txtName"));
        (new QLabel(&window))->setObjectName(QStringLiteral("lblLine(1)"));
        // A QMenu is a window in Qt's terms, so its action is reached only through the exception
        // collect makes for menus.
        auto* menu = new QMenu(&window);
        menu->setObjectName(QStringLiteral("mnuFile"));
        (new QAction(menu))->setObjectName(QStringLiteral("mnuFileExit"));
        (new QLabel(&window))->setObjectName(QStringLiteral("lblTwice"));
        (new QLabel(frame))->setObjectName(QStringLiteral("lblTwice"));
        // Although it is a child of the window, a QDialog is a window itself, so collect doesn't
        // descend into it.
        auto* owned = new QDialog(&window);
        (new QLineEdit(owned))->setObjectName(QStringLiteral("txtName"));
        (new QLineEdit(owned))->setObjectName(QStringLiteral("txtOwned"));
    }

    // The message of the failure a lookup throws.
    template <typename T>
    std::string failure(const char* name)
    {
        try {
            child<T>(window, name);
        } catch (const std::logic_error& error) {
            return error.what();
        }
        // Reached when the lookup succeeds; the caller's comparison then fails and shows this
        // text.
        return "no failure";
    }

    QWidget window;
};

TEST_F(Lookup, findsTheWindowsOwnControlsElementsAndMenuItemsByName)
{
    // The dialog has a txtName too; counting it would make this lookup throw as ambiguous.
    EXPECT_EQ(child<QLineEdit>(window, "txtName")->parentWidget()->parentWidget(), &window);
    EXPECT_EQ(child<QLabel>(window, "lblLine", 1)->objectName(), QStringLiteral("lblLine(1)"));
    EXPECT_EQ(child<QAction>(window, "mnuFileExit")->parent(), child<QMenu>(window, "mnuFile"));
    // A base class is accepted as the requested type.
    EXPECT_NE(child<QWidget>(window, "txtName"), nullptr);
}

TEST_F(Lookup, failsWithTheNameWhenMissingAmbiguousOfAnotherTypeOrInAnotherWindow)
{
    EXPECT_EQ(failure<QLineEdit>("txtMissing"), "frmSample has no control named txtMissing");
    EXPECT_EQ(failure<QLabel>("lblLine(2)"), "frmSample has no control named lblLine(2)");
    EXPECT_EQ(failure<QLabel>("lblTwice"), "frmSample has 2 controls named lblTwice");
    // Just one txtName is counted, so the lookup gets past the count to the type check.
    EXPECT_EQ(failure<QPushButton>("txtName"), "frmSample's txtName is a QLineEdit, not a QPushButton");
    EXPECT_EQ(failure<QLineEdit>("txtOwned"), "frmSample has no control named txtOwned");
}

TEST(WhenShownTest, answersTheNextWindowInsideTheLoopThatWaitsForIt)
{
    QDialog dialog;
    (new QLineEdit(&dialog))->setObjectName(QStringLiteral("txtName"));
    // Must exist before exec, which blocks until the dialog closes; the 20 ms timer fires inside
    // exec's loop.
    WhenShown<QDialog> answer([](QDialog& shown) {
        child<QLineEdit>(shown, "txtName")->setText(QStringLiteral("typed"));
        shown.accept();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // The timer stops at the first answer, so the count can't pass 1.
    EXPECT_EQ(answer.answered(), 1);
    EXPECT_EQ(child<QLineEdit>(dialog, "txtName")->text(), QStringLiteral("typed"));
}

TEST(WhenShownTest, aControlTheAnswerCannotFindFailsTheTestAndClosesTheWindow)
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("frmSample"));
    // The lookup throws before setText; WhenShown catches the exception, records a test failure
    // and closes the dialog.
    WhenShown<QDialog> answer([](QDialog& shown) { child<QLineEdit>(shown, "txtMissing")->setText({}); });
    // Neither Rejected (0) nor Accepted (1), so the check below proves that exec returned.
    int result = -1;
    // Captures the expected failure so it doesn't fail this test, and requires its message to
    // contain the text.
    EXPECT_NONFATAL_FAILURE(result = dialog.exec(), "frmSample has no control named txtMissing");
    // Closing a visible dialog rejects it, which ends exec.
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(answer.answered(), 1);
}

} // namespace
