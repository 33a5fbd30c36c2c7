// The command panel's labels from the keyboard: reached by Tab, run by Enter or Space.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "dialogs/CommandLabel.h"

using namespace korvale;

namespace {

struct KeyCase {
    const char* name;
    Qt::Key key;
    int clicks;
};

class CommandLabelKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(CommandLabelKeys, runsOnEnterOrSpaceOnly)
{
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* label = new dialogs::CommandLabel(QStringLiteral("Options"), &window);
    label->move(0, 30);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QTest::keyClick(&window, Qt::Key_Tab);
    ASSERT_TRUE(label->hasFocus()) << "Tab does not reach the label";

    QSignalSpy clicks(label, &dialogs::CommandLabel::Click);
    QTest::keyClick(label, GetParam().key);
    EXPECT_EQ(clicks.count(), GetParam().clicks);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, CommandLabelKeys,
    testing::Values(
        KeyCase{"Return", Qt::Key_Return, 1},
        KeyCase{"Enter", Qt::Key_Enter, 1},
        KeyCase{"Space", Qt::Key_Space, 1},
        KeyCase{"Letter", Qt::Key_A, 0},
        KeyCase{"Escape", Qt::Key_Escape, 0}),
    [](const testing::TestParamInfo<KeyCase>& caseInfo) { return caseInfo.param.name; });
// clang-format on

TEST(CommandLabel, spacePressedThenLeftRunsNothing)
{
    QWidget window;
    auto* label = new dialogs::CommandLabel(QStringLiteral("Options"), &window);
    auto* edit = new QLineEdit(&window);
    edit->move(0, 30);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    label->setFocus();
    QSignalSpy clicks(label, &dialogs::CommandLabel::Click);
    QTest::keyPress(label, Qt::Key_Space);
    edit->setFocus(Qt::TabFocusReason);
    label->setFocus(Qt::TabFocusReason);
    QTest::keyRelease(label, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 0);
}

} // namespace
