// The general input box, answered through its own controls as a user would.
#include <optional>

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "dialogs/frmGoodInputBox.h"
#include "dialogs/modGoodInputBox.h"
#include "platform/ui/TwipsGeometry.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/TempPrefix.h"
#include "tests/support/UiTestSupport.h"
#include "tests/support/WhenShown.h"

using namespace korvale;
using uitest::child;
using uitest::WhenShown;

using dialogs::frmGoodInputBox;
using dialogs::modGoodInputBox::GoodInputBox;

namespace {

using dialogtest::click;

// The boxes run in a prefix of their own, so their hover buttons load this build's control library
// rather than whichever one the user's prefix has registered.
class OwnPrefix final : public testing::Environment {
public:
    // The prefix is built here and not in a constructor, because the environment object is created
    // while globals are being initialised, before any test runs. The optional keeps that early
    // object empty until googletest calls SetUp.
    void SetUp() override { m_prefix.emplace(); }
    // Resetting ends the prefix while the test program is still running, instead of leaving it to
    // the destruction of the environment object.
    void TearDown() override { m_prefix.reset(); }

private:
    std::optional<testsupport::TempPrefix> m_prefix;
};
// Environments must be registered before the tests are run, and the initialiser of a
// namespace-scope variable does that without a custom main. Googletest takes ownership of the
// object and deletes it, so nothing here may delete it. The pointer is never read, hence
// maybe_unused.
[[maybe_unused]] const testing::Environment* const ownPrefix = testing::AddGlobalTestEnvironment(new OwnPrefix);

enum class Answer { Ok, Cancel, Escape, CloseBox };

struct AnswerCase {
    const char* name;
    Answer answer;
    // The return value expected from GoodInputBox. It also decides the expected text: empty when
    // true, the typed text when false.
    bool cancelled;
};

class GoodInputBoxAnswers : public testing::TestWithParam<AnswerCase> {};

TEST_P(GoodInputBoxAnswers, eachWayOfClosingGivesItsResult)
{
    QWidget owner;
    owner.show();
    const AnswerCase row = GetParam();
    // The handler has to be in place before GoodInputBox is called, because that call returns only
    // once the box has been closed, and this handler closes it. Capturing row by reference is
    // sound since row lives until the end of the test.
    WhenShown<frmGoodInputBox> answer([&row](frmGoodInputBox& box) {
        // The box opens with "start" in it, yet the accepted result is "typed" and not
        // "starttyped". The keys must therefore replace the default, which relies on it being
        // selected when the box opens.
        QTest::keyClicks(child<QLineEdit>(box, "Text1"), QStringLiteral("typed"));
        switch (row.answer) {
        case Answer::Ok:
            click(child<QWidget>(box, "cmdOk"));
            break;
        case Answer::Cancel:
            click(child<QWidget>(box, "cmdCancel"));
            break;
        case Answer::Escape:
            QTest::keyClick(child<QLineEdit>(box, "Text1"), Qt::Key_Escape);
            break;
        case Answer::CloseBox:
            box.close();
            break;
        }
    });
    // A start value that no outcome yields, so a cancelled call passes only if it really empties
    // the result instead of leaving it alone.
    QString result = QStringLiteral("unchanged");
    const bool cancelled = GoodInputBox(QStringLiteral("Prompt"), QStringLiteral("Title"), QStringLiteral("start"), 0,
                                        result, &owner, {}, true, 0x8000000F);
    EXPECT_EQ(cancelled, row.cancelled);
    EXPECT_EQ(result, row.cancelled ? QString() : QStringLiteral("typed"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, GoodInputBoxAnswers,
    testing::Values(
        AnswerCase{"Ok", Answer::Ok, false},
        AnswerCase{"Cancel", Answer::Cancel, true},
        AnswerCase{"Escape", Answer::Escape, true},
        AnswerCase{"CloseBox", Answer::CloseBox, true}),
    [](const testing::TestParamInfo<AnswerCase>& caseInfo) { return std::string(caseInfo.param.name); });
// clang-format on

TEST(GoodInputBox, anEmptyAcceptedAnswerIsNotACancellation)
{
    // The default is removed before Return is pressed, so the accepted text is empty. Only the
    // return value then tells this outcome from a cancellation, which also gives an empty result.
    WhenShown<frmGoodInputBox> answer([](frmGoodInputBox& box) {
        child<QLineEdit>(box, "Text1")->clear();
        QTest::keyClick(child<QLineEdit>(box, "Text1"), Qt::Key_Return);
    });
    QString result = QStringLiteral("x");
    EXPECT_FALSE(GoodInputBox(QStringLiteral("P"), QStringLiteral("T"), QStringLiteral("default"), 0, result, nullptr,
                              {}, true, 0xFFFFFF));
    EXPECT_EQ(result, QString());
}

TEST(GoodInputBox, showsTrimmedTextsTheDefaultSelectedAndMasksWithTheFirstCharacter)
{
    QString shownTitle, shownPrompt, boxName, selected;
    QLineEdit::EchoMode mode = QLineEdit::Normal;
    // The handler copies what it sees into locals, because the box may be gone by the time the
    // call returns and the expectations run.
    WhenShown<frmGoodInputBox> answer([&](frmGoodInputBox& box) {
        shownTitle = box.windowTitle();
        shownPrompt = child<QLabel>(box, "lblCaption")->text();
        auto* text = child<QLineEdit>(box, "Text1");
        boxName = dialogtest::spokenText(text);
        // Focus and selection can arrive through the event loop after the box appears, so both are
        // polled for a while instead of being read once.
        QTRY_VERIFY(text->hasFocus());
        QTRY_COMPARE(text->selectedText(), QStringLiteral("secret"));
        selected = text->selectedText();
        mode = text->echoMode();
        click(child<QWidget>(box, "cmdOk"));
    });
    QString result;
    // The blanks around prompt and title are there to be trimmed. The mask must switch the field
    // to password echo, while the result still comes back as the plain text "secret".
    EXPECT_FALSE(GoodInputBox(QStringLiteral("  Please enter the Password:  "), QStringLiteral(" Settings Password "),
                              QStringLiteral("secret"), 0, result, nullptr, QStringLiteral("*#"), true, 0x8000000F));
    EXPECT_EQ(shownTitle, QStringLiteral("Settings Password"));
    EXPECT_EQ(shownPrompt, QStringLiteral("Please enter the Password:"));
    EXPECT_EQ(boxName, shownPrompt);
    EXPECT_EQ(selected, QStringLiteral("secret"));
    EXPECT_EQ(mode, QLineEdit::Password);
    EXPECT_EQ(result, QStringLiteral("secret"));
}

TEST(GoodInputBox, aLimitStopsTypingButKeepsALongerDefaultWhole)
{
    QString afterTyping, afterDeleting;
    WhenShown<frmGoodInputBox> answer([&](frmGoodInputBox& box) {
        auto* text = child<QLineEdit>(box, "Text1");
        // The cursor goes behind the ten default characters and the selection is dropped. With the
        // default still selected, the first key would replace it all and the limit would not be
        // tested against a longer text.
        text->setCursorPosition(10);
        text->deselect();
        QTest::keyClicks(text, QStringLiteral("x"));
        afterTyping = text->text();
        // Six deletions take the ten characters to four, "0123". With a limit of 5 there is room
        // for one more, so "y" is taken and "z" refused, giving "0123y".
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(text, Qt::Key_Backspace);
        QTest::keyClicks(text, QStringLiteral("yz"));
        afterDeleting = text->text();
        click(child<QWidget>(box, "cmdOk"));
    });
    QString result;
    GoodInputBox(QStringLiteral("P"), QStringLiteral("T"), QStringLiteral("0123456789"), 5, result, nullptr, {}, true,
                 0xFFFFFF);
    EXPECT_EQ(afterTyping, QStringLiteral("0123456789"));
    EXPECT_EQ(afterDeleting, QStringLiteral("0123y"));
}

TEST(GoodInputBox, aLongPromptPushesTheBoxAndButtonsDownAndTheModelessCallStillWaits)
{
    int shortHeight = 0, longHeight = 0, shortButtonTop = 0, longButtonTop = 0;
    // Builds a handler that stores its measurements in the two variables passed in. The handler is
    // used after measure has returned, which works because its captures refer to the test's own
    // locals and not to copies.
    const auto measure = [](int& height, int& buttonTop) {
        return [&height, &buttonTop](frmGoodInputBox& box) {
            height = box.height();
            // The top is in twips while the height above is in pixels, so the two can be compared
            // only after a conversion.
            buttonTop = platform::ui::TwipsGeometry::rect(child<QWidget>(box, "cmdOk")).top();
            click(child<QWidget>(box, "cmdCancel"));
        };
    };
    QString result;
    // The calls below pass false where the other tests pass true. A return value of true after the
    // click on cmdCancel shows that the call still waited for the answer.
    WhenShown<frmGoodInputBox> shortBox(measure(shortHeight, shortButtonTop));
    EXPECT_TRUE(
        GoodInputBox(QStringLiteral("One line"), QStringLiteral("T"), {}, 0, result, nullptr, {}, false, 0xFFFFFF));
    // Set up after the first call has returned, so that this handler measures the second box.
    WhenShown<frmGoodInputBox> longBox(measure(longHeight, longButtonTop));
    EXPECT_TRUE(GoodInputBox(QString(QStringLiteral("A long prompt that must wrap onto several lines. ")).repeated(4),
                             QStringLiteral("T"), {}, 0, result, nullptr, {}, false, 0xFFFFFF));
    EXPECT_GT(longButtonTop, shortButtonTop);
    // The box must grow by as much as the button moved down. One pixel of tolerance absorbs the
    // rounding between twips and whole pixels.
    EXPECT_NEAR(longHeight - shortHeight, platform::ui::TwipsGeometry::toPixels(longButtonTop - shortButtonTop), 1);
}

} // namespace
