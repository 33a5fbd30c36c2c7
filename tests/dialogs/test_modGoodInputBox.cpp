// The general input box, answered through its own controls as a user would.
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "dialogs/frmGoodInputBox.h"
#include "dialogs/modGoodInputBox.h"
#include "platform/ui/TwipsGeometry.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/TempPrefix.h"

using namespace korvale;

using dialogs::frmGoodInputBox;
using dialogs::modGoodInputBox::GoodInputBox;

namespace {

using dialogtest::click;
using dialogtest::shown;

// The boxes run in a prefix of their own, so their hover buttons load this build's control library
// rather than whichever one the user's prefix has registered.
class OwnPrefix final : public testing::Environment {
public:
    void SetUp() override { m_prefix.emplace(); }
    void TearDown() override { m_prefix.reset(); }

private:
    std::optional<testsupport::TempPrefix> m_prefix;
};
[[maybe_unused]] const testing::Environment* const ownPrefix = testing::AddGlobalTestEnvironment(new OwnPrefix);

// Runs answer on the box once it shows and is the active window (its keys go to the active
// window's shortcuts, and on a busy machine activation comes later than showing), then lets
// GoodInputBox return.
void whenShown(std::function<void(frmGoodInputBox&)> answer)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer = std::move(answer)] {
        if (frmGoodInputBox* box = shown<frmGoodInputBox>(); box && box->isActiveWindow()) {
            timer->stop();
            timer->deleteLater();
            answer(*box);
        }
    });
    timer->start();
}

enum class Answer { Ok, Cancel, Escape, CloseBox };

struct AnswerCase {
    const char* name;
    Answer answer;
    bool cancelled;
};

class GoodInputBoxAnswers : public testing::TestWithParam<AnswerCase> {};

TEST_P(GoodInputBoxAnswers, eachWayOfClosingGivesItsResult)
{
    QWidget owner;
    owner.show();
    const AnswerCase row = GetParam();
    whenShown([&row](frmGoodInputBox& box) {
        QTest::keyClicks(box.Text1, QStringLiteral("typed"));
        switch (row.answer) {
        case Answer::Ok:
            click(box.cmdOk);
            break;
        case Answer::Cancel:
            click(box.cmdCancel);
            break;
        case Answer::Escape:
            QTest::keyClick(box.Text1, Qt::Key_Escape);
            break;
        case Answer::CloseBox:
            box.close();
            break;
        }
    });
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
    whenShown([](frmGoodInputBox& box) {
        box.Text1->clear();
        QTest::keyClick(box.Text1, Qt::Key_Return);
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
    whenShown([&](frmGoodInputBox& box) {
        shownTitle = box.windowTitle();
        shownPrompt = box.lblCaption->text();
        boxName = dialogtest::spokenText(box.Text1);
        QTRY_VERIFY(box.Text1->hasFocus());
        QTRY_COMPARE(box.Text1->selectedText(), QStringLiteral("secret"));
        selected = box.Text1->selectedText();
        mode = box.Text1->echoMode();
        click(box.cmdOk);
    });
    QString result;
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
    whenShown([&](frmGoodInputBox& box) {
        box.Text1->setCursorPosition(10);
        box.Text1->deselect();
        QTest::keyClicks(box.Text1, QStringLiteral("x"));
        afterTyping = box.Text1->text();
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(box.Text1, Qt::Key_Backspace);
        QTest::keyClicks(box.Text1, QStringLiteral("yz"));
        afterDeleting = box.Text1->text();
        click(box.cmdOk);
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
    const auto measure = [](int& height, int& buttonTop) {
        return [&height, &buttonTop](frmGoodInputBox& box) {
            height = box.height();
            buttonTop = platform::ui::TwipsGeometry::rect(box.cmdOk).top();
            click(box.cmdCancel);
        };
    };
    QString result;
    whenShown(measure(shortHeight, shortButtonTop));
    EXPECT_TRUE(
        GoodInputBox(QStringLiteral("One line"), QStringLiteral("T"), {}, 0, result, nullptr, {}, false, 0xFFFFFF));
    whenShown(measure(longHeight, longButtonTop));
    EXPECT_TRUE(GoodInputBox(QString(QStringLiteral("A long prompt that must wrap onto several lines. ")).repeated(4),
                             QStringLiteral("T"), {}, 0, result, nullptr, {}, false, 0xFFFFFF));
    EXPECT_GT(longButtonTop, shortButtonTop);
    EXPECT_NEAR(longHeight - shortHeight, platform::ui::TwipsGeometry::toPixels(longButtonTop - shortButtonTop), 1);
}

} // namespace
