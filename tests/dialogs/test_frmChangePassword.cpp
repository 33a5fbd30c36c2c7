// The password-change window on its own: the comparison of the two entries, the Tag it hands
// back, and OK's enabling.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "dialogs/frmChangePassword.h"
#include "foundation/modCrypt.h"
#include "platform/MessageBox.h"
#include "platform/ui/MessageBoxQt.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/TempPrefix.h"
#include "tests/support/UiTestSupport.h"

using namespace korvale;
using uitest::child;

using dialogs::frmChangePassword;
using platform::ui::MessageBoxQt;

namespace {

using dialogtest::buttonEnabled;
using dialogtest::click;

class ChangePassword : public testing::Test {
protected:
    void SetUp() override
    {
        // Clears prompts left by earlier tests; the cancel test relies on this when it expects
        // that no prompt was shown at all.
        MessageBoxQt::reset();
        window = std::make_unique<frmChangePassword>();
        window->Tag.clear();
        window->show();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test types into a
        // window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Declared before the window, so it is created first and destroyed last, and the window lives
    // entirely inside the temporary prefix.
    testsupport::TempPrefix prefix;
    std::unique_ptr<frmChangePassword> window;
};

// One pair of entries and its outcome. The tag is compared just for accepted rows; refused rows
// have to leave Tag empty.
struct EntryCase {
    const char* name;
    const char* typed;
    const char* confirmed;
    bool accepted;
    const char* tag;
};

// Adds the parameter to the common fixture, so the table rows get the same freshly shown window as
// the plain tests.
class ChangePasswordEntries : public ChangePassword, public testing::WithParamInterface<EntryCase> {};

TEST_P(ChangePasswordEntries, comparesTheTrimmedEntriesExactlyAndHandsBackTheTypedText)
{
    const EntryCase& row = GetParam();
    // OK starts disabled and is enabled by typing, so the entries have to come before the click.
    QTest::keyClicks(child<QLineEdit>(*window, "txtNewPassword"), QString::fromLatin1(row.typed));
    QTest::keyClicks(child<QLineEdit>(*window, "txtReNewPassword"), QString::fromLatin1(row.confirmed));
    MessageBoxQt::setNextAnswer(platform::MessageBox::Ok);
    click(child<QWidget>(*window, "cmdOk"));
    const auto prompt = MessageBoxQt::lastPrompt();
    ASSERT_TRUE(prompt.has_value());
    // Acceptance and refusal both show a message with the same flags and title; what tells them
    // apart is the text and the state of the window.
    EXPECT_EQ(prompt->flags, platform::MessageBox::Information);
    EXPECT_EQ(prompt->title, QString::fromStdString(platform::MessageBox::defaultTitle()));
    if (row.accepted) {
        EXPECT_EQ(prompt->text, QStringLiteral("Your password has been saved"));
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(window->Tag, QString::fromLatin1(row.tag));
    } else {
        EXPECT_EQ(prompt->text, QStringLiteral("The new and confirmed passwords do not match - You must re-enter "
                                               "these before you can continue."));
        EXPECT_TRUE(window->isVisible());
        // After a mismatch both boxes are emptied and the focus returns to the first, so the user
        // starts over instead of correcting one of two hidden entries.
        EXPECT_TRUE(child<QLineEdit>(*window, "txtNewPassword")->text().isEmpty());
        EXPECT_TRUE(child<QLineEdit>(*window, "txtReNewPassword")->text().isEmpty());
        EXPECT_TRUE(child<QLineEdit>(*window, "txtNewPassword")->hasFocus());
        EXPECT_TRUE(window->Tag.isEmpty());
    }
}

// "secret " and "secret" match because both are trimmed for the comparison, yet Tag gets the new
// entry as typed, with its blank. A blank in the confirmation never reaches Tag, since Tag comes
// from the first box. "Secret" and "secret" differ by letter case and are refused.
INSTANTIATE_TEST_SUITE_P(Table, ChangePasswordEntries,
                         testing::Values(EntryCase{"same", "secret", "secret", true, "secret"},
                                         EntryCase{"trailingBlankInNewKept", "secret ", "secret", true, "secret "},
                                         EntryCase{"trailingBlankInConfirmation", "secret", "secret ", true, "secret"},
                                         EntryCase{"letterCaseCounts", "Secret", "secret", false, ""},
                                         EntryCase{"different", "secret", "secrets", false, ""}),
                         [](const testing::TestParamInfo<EntryCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

TEST_F(ChangePassword, okIsEnabledByTypingAndStaysSoWhenTheEntryIsErased)
{
    EXPECT_FALSE(buttonEnabled(child<QWidget>(*window, "cmdOk")));
    QTest::keyClicks(child<QLineEdit>(*window, "txtReNewPassword"), QStringLiteral("x"));
    EXPECT_TRUE(buttonEnabled(child<QWidget>(*window, "cmdOk")));
    // Both boxes are empty again, but OK stays enabled. Two empty entries match, so the click
    // below is accepted and hands back an empty Tag.
    QTest::keyClick(child<QLineEdit>(*window, "txtReNewPassword"), Qt::Key_Backspace);
    EXPECT_TRUE(buttonEnabled(child<QWidget>(*window, "cmdOk")));
    MessageBoxQt::setNextAnswer(platform::MessageBox::Ok);
    click(child<QWidget>(*window, "cmdOk"));
    EXPECT_EQ(MessageBoxQt::lastPrompt()->text, QStringLiteral("Your password has been saved"));
    EXPECT_TRUE(window->Tag.isEmpty());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ChangePassword, entriesAreMaskedAndHoldTwelveCharactersAtMost)
{
    // Sixteen letters are typed: the first twelve, a to l, stay, and the last four, m to p, are
    // dropped without replacing earlier ones.
    QTest::keyClicks(child<QLineEdit>(*window, "txtNewPassword"), QStringLiteral("abcdefghijklmnop"));
    EXPECT_EQ(child<QLineEdit>(*window, "txtNewPassword")->text(), QStringLiteral("abcdefghijkl"));
    EXPECT_EQ(child<QLineEdit>(*window, "txtNewPassword")->displayText(),
              QStringLiteral("************")); // asterisks, as elsewhere
    EXPECT_EQ(child<QLineEdit>(*window, "txtNewPassword")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(child<QLineEdit>(*window, "txtReNewPassword")->echoMode(), QLineEdit::Password);
    // With input methods off, keys go directly into the box and not through a composing window
    // that might show them.
    EXPECT_FALSE(child<QLineEdit>(*window, "txtNewPassword")->testAttribute(Qt::WA_InputMethodEnabled));
}

TEST_F(ChangePassword, cancelEscAndTheCloseBoxReturnAnEmptyTagAndKeepTheWindow)
{
    // 0 is the Cancel button, 1 the Esc key and 2 the close box. The same window is shown again
    // each time, so closing it must hide it and not destroy it.
    for (int way = 0; way < 3; ++way) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The entries match, so OK would have accepted them; the empty Tag therefore comes from
        // the way the window was closed.
        child<QLineEdit>(*window, "txtNewPassword")->setText(QStringLiteral("secret"));
        child<QLineEdit>(*window, "txtReNewPassword")->setText(QStringLiteral("secret"));
        // A value left from before, so an empty Tag afterwards proves that cancelling clears it
        // and does not merely leave it alone.
        window->Tag = QStringLiteral("stale");
        if (way == 0)
            click(child<QWidget>(*window, "cmdCancel"));
        else if (way == 1)
            QTest::keyClick(child<QLineEdit>(*window, "txtNewPassword"), Qt::Key_Escape);
        else
            window->close();
        EXPECT_FALSE(window->isVisible()) << way;
        EXPECT_TRUE(window->Tag.isEmpty()) << way;
    }
    EXPECT_FALSE(MessageBoxQt::lastPrompt().has_value());
}

TEST_F(ChangePassword, theAccessKeysReachTheirBoxes)
{
    // Starts in the second box, so that Alt+N has to move the focus; Alt+C then has to move it
    // back.
    child<QLineEdit>(*window, "txtReNewPassword")->setFocus();
    QTest::keyClick(window.get(), Qt::Key_N, Qt::AltModifier);
    EXPECT_TRUE(child<QLineEdit>(*window, "txtNewPassword")->hasFocus());
    QTest::keyClick(window.get(), Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(child<QLineEdit>(*window, "txtReNewPassword")->hasFocus());
}

} // namespace
