// The command panel's labels from the keyboard: reached by Tab, run by Enter or Space, the focus
// shown by a dotted frame that stands out from the panel.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "dialogs/CommandLabel.h"
#include "dialogs/FocusFrame.h"

using namespace korvale;

namespace {

// One row of the key table. `clicks` is the exact number of Click signals one press and release
// must give, so a key that fired on both would fail with 2. `name` becomes part of the test's
// name, so it must be unique and hold only letters, digits and underscores.
struct KeyCase {
    const char* name;
    Qt::Key key;
    int clicks;
};

class CommandLabelKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(CommandLabelKeys, runsOnEnterOrSpaceOnly)
{
    QWidget window;
    // Created before the label, so it comes first in the tab order and a single Tab moves on to
    // the label.
    auto* edit = new QLineEdit(&window);
    auto* label = new dialogs::CommandLabel(QStringLiteral("Options"), &window);
    label->move(0, 30);
    window.show();
    window.activateWindow();
    // Widgets get the keyboard focus only in the active window; without this wait the focus checks
    // below could fail by timing alone.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QTest::keyClick(&window, Qt::Key_Tab);
    ASSERT_TRUE(label->hasFocus()) << "Tab does not reach the label";

    // Attached after the Tab, so it counts only what the tested key causes.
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
    // The focus leaves while Space is down and is back before the release, so the label receives
    // both halves of the key. The press must be forgotten when the focus goes, or this release
    // would complete it.
    edit->setFocus(Qt::TabFocusReason);
    label->setFocus(Qt::TabFocusReason);
    QTest::keyRelease(label, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 0);
}

// A screen reader's press is answered at once and runs afterwards, if the label is still enabled then.
TEST(CommandLabel, aPressRunsAfterItsAnswerAndOnlyWhileEnabled)
{
    QWidget window;
    auto* label = new dialogs::CommandLabel(QStringLiteral("Options"), &window);
    QSignalSpy clicks(label, &dialogs::CommandLabel::Click);
    QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(label)->actionInterface();
    ASSERT_NE(actions, nullptr);
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks.count(), 0);
    // Delivers only the queued calls addressed to the label, without running an event loop: the
    // count is 0 until here and 1 right after.
    QCoreApplication::sendPostedEvents(label, QEvent::MetaCall);
    EXPECT_EQ(clicks.count(), 1);

    actions->doAction(QAccessibleActionInterface::pressAction());
    // Disabled between the request and its delivery. The spy keeps its total, so 1 below means the
    // second press added nothing.
    label->setEnabled(false);
    QCoreApplication::sendPostedEvents(label, QEvent::MetaCall);
    EXPECT_EQ(clicks.count(), 1);
}

// The contrast ratio of two colours by their relative luminance, as accessibility guidelines define it.
double contrast(const QColor& first, const QColor& second)
{
    // Undoes the gamma of each channel, then weights them; the weights add up to 1, so black gives
    // 0 and white 1.
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
    };
    const double a = luminance(first);
    const double b = luminance(second);
    // The lighter colour goes on top, so the order of the arguments does not matter. White on
    // black gives 1.05 / 0.05 = 21, equal colours give 1.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Grabs the panel without and with the focus on the label and takes each differing pixel as the
// frame's. The label's text is in both grabs and cancels out.
TEST(CommandLabel, theFocusFrameIsDottedAndStandsOutFromThePanel)
{
    const QColor panelColour(0xE0, 0xE0, 0xFF);
    QWidget window;
    auto* panel = new QWidget(&window);
    panel->setGeometry(0, 0, 200, 60);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, panelColour);
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
    auto* edit = new QLineEdit(&window);
    // Placed below the panel, which ends at y = 60, so the edit's own focus look and cursor never
    // enter the grabs.
    edit->move(0, 70);
    auto* label = new dialogs::CommandLabel(QStringLiteral("Add Test/Action Sequence"), panel);
    QPalette blue = label->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 0xFF));
    label->setPalette(blue);
    label->move(12, 20);
    label->adjustSize();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    edit->setFocus();
    const QImage unfocused = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
    label->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(label->hasFocus());
    const QImage focused = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(unfocused.size(), focused.size());

    // The frame is what the focus adds: its pixels, their bounds and its top line.
    QRect bounds;
    int framePixels = 0;
    for (int y = 0; y < focused.height(); ++y)
        for (int x = 0; x < focused.width(); ++x)
            if (focused.pixel(x, y) != unfocused.pixel(x, y)) {
                ++framePixels;
                // Uniting with a null rectangle yields the other one, so the first differing pixel
                // starts the bounds.
                bounds |= QRect(x, y, 1, 1);
                EXPECT_GE(contrast(QColor(focused.pixel(x, y)), panelColour), 3.0) << x << "," << y;
            }
    // Without a frame the bounds stay empty, the loop below runs zero times and its final check
    // passes with 0 >= -1; this stops the test first.
    ASSERT_GT(framePixels, 20) << "no focus frame drawn";
    EXPECT_TRUE(label->geometry().adjusted(-1, -1, 1, 1).contains(bounds));
    // Dotted: along the top line every other pixel is the frame's, the others the panel's.
    int dots = 0;
    for (int x = bounds.left(); x <= bounds.right(); ++x) {
        const bool dot = focused.pixel(x, bounds.top()) != unfocused.pixel(x, bounds.top());
        const bool next =
            x < bounds.right() && focused.pixel(x + 1, bounds.top()) != unfocused.pixel(x + 1, bounds.top());
        EXPECT_FALSE(dot && next) << "solid at " << x;
        if (dot) {
            ++dots;
            // The pixel after a dot is unchanged by the check above, so its unfocused colour is
            // what shows in the gap.
            EXPECT_EQ(QColor(unfocused.pixel(x + 1, bounds.top())), panelColour);
        }
    }
    // The bounds span the whole frame, so the top line may lack a dot near a corner: a width of 11
    // asks for at least 4 dots, where strict alternation gives 5 or 6.
    EXPECT_GE(dots, bounds.width() / 2 - 1);
}

class FocusFrameColours : public testing::TestWithParam<QRgb> {};

TEST_P(FocusFrameColours, standAtLeastThreeToOneFromTheirBackground)
{
    const QColor background = QColor::fromRgb(GetParam());
    // Measured with this file's own formula, so an error in contrastRatio cannot hide a poor
    // colour; the next check then ties the two together. For 0x808080 the inverse 0x7F7F7F reaches
    // only about 1.01, while black reaches about 5.3.
    EXPECT_GE(contrast(dialogs::FocusFrame::colourOn(background), background), 3.0);
    EXPECT_NEAR(dialogs::FocusFrame::contrastRatio(dialogs::FocusFrame::colourOn(background), background),
                contrast(dialogs::FocusFrame::colourOn(background), background), 1e-9);
}

// The panel, the windows' white, the banner's blue, and greys whose inverse is too close.
INSTANTIATE_TEST_SUITE_P(Table, FocusFrameColours,
                         testing::Values(0xE0E0FF, 0xFFFFFF, 0x000000, 0x4169E1, 0x808080, 0x7F7F7F, 0x767676));

} // namespace
