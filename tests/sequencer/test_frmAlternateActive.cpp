// The alternate notice: borderless, red, at the top of the screen, on top without the focus.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QThread>

#include "platform/ui/TwipsGeometry.h"
#include "sequencer/frmAlternateActive.h"
#include "tests/sequencer/SequencerTestSupport.h"
#include "tests/support/UiTestSupport.h"

using namespace korvale;
using sequencer::frmAlternateActiveProbe;
using uitest::child;

TEST(frmAlternateActive, standsAtTheTopOfTheScreen1500TwipsFromItsRightEdge)
{
    // At 15 twips to the pixel the notice is 284 by 26 pixels and ends 100 pixels before the right
    // edge, so on a screen 1920 pixels wide that starts at 0 its x is 1920 - 100 - 284 = 1536.
    sequencer::frmAlternateActive notice;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(notice.size(),
              QSize(platform::ui::TwipsGeometry::toPixels(4260), platform::ui::TwipsGeometry::toPixels(390)));
    // The edges are x plus width, because QRect::right() is one pixel less than that sum. The
    // screen's own x and y count too, as a primary screen need not start at 0.
    EXPECT_EQ(notice.x() + notice.width(), screen.x() + screen.width() - platform::ui::TwipsGeometry::toPixels(1500));
    EXPECT_EQ(notice.y(), screen.y());
}

TEST(frmAlternateActive, isABorderlessRedNoticeThatStaysOnTopWithoutTakingTheFocus)
{
    sequencer::frmAlternateActive notice;
    const Qt::WindowFlags flags = notice.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(flags.testFlag(Qt::Tool)); // keeps it out of the task bar
    EXPECT_TRUE(notice.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(notice.palette().color(QPalette::Window), QColor(Qt::red));
    const auto* warning = child<QLabel>(notice, "lblAlternateWarning");
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->text(), QStringLiteral("Alternate Configuration is Active!"));
    EXPECT_TRUE(warning->font().bold());
    EXPECT_EQ(warning->palette().color(QPalette::WindowText), QColor(Qt::white));
}

TEST(frmAlternateActive, putsItselfOnTopAgainEverySecond)
{
    sequencer::frmAlternateActive notice;
    notice.show();
    EXPECT_FALSE(notice.isActiveWindow());
    EXPECT_EQ(frmAlternateActiveProbe::topmostInterval(notice), 1000);
    // The timer fires only while events are processed, so the loop pumps them itself. Two ticks at
    // 1000 ms need about two seconds, and the second one shows that the timer repeats; the
    // five-second deadline ends the loop if it does not.
    QDeadlineTimer deadline(5000);
    while (frmAlternateActiveProbe::topmostCount(notice) < 2 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    EXPECT_GE(frmAlternateActiveProbe::topmostCount(notice), 2);
}

TEST(frmAlternateActive, isAnAlertNamedByItsSentence)
{
    sequencer::frmAlternateActive notice;
    // Qt keeps the interface it returns in its own cache, so the test does not delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&notice);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::AlertMessage);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Alternate Configuration is Active!"));
}
