// The date picker driven as the user drives it: every mode of SelectDate, modal and modeless,
// closed with OK, Enter, a double click on a day, Esc or the close box.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

#include "dialogs/frmDatePicker.h"
#include "platform/ui/UserControl.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/TempPrefix.h"
#include "tests/support/UiTestSupport.h"
#include "tests/support/WhenShown.h"

using namespace korvale;
using uitest::child;
using uitest::WhenShown;

using dialogs::frmDatePicker;

namespace {

// Day numbers count from this date: 31 December 1899 is day 1, and 1 January 2024 is 45292, which
// makes 29 February 45292 + 59 = 45351.
const QDate kDayZero(1899, 12, 30);
constexpr std::int32_t kLeapDay = 45351;   // 29 February 2024
constexpr std::int32_t kFifteenth = 45337; // 15 February 2024

// Worked out when called, so a table row can ask for today by a marker instead of a date fixed
// when the table is built.
std::int32_t today()
{
    return static_cast<std::int32_t>(kDayZero.daysTo(QDate::currentDate()));
}

using dialogtest::click;

// Double-clicks the calendar's cell that shows the day of the month (15 appears once on any page).
void doubleClickDay(QCalendarWidget* calendar, int dayOfMonth)
{
    auto* view = calendar->findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            // Cells are found by the text they show, so a day that the page also shows for a
            // neighbouring month could match the wrong cell. Pick one from the middle of the
            // month.
            if (model->data(index).toString() == QString::number(dayOfMonth)) {
                // visualRect gives viewport coordinates, which is why the mouse events go to the
                // viewport and not to the view itself.
                const QPoint centre = view->visualRect(index).center();
                // A user's double click arrives as an ordinary click followed by the double click,
                // and the same order is sent here.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
                return;
            }
        }
    // Leaves just this helper. The caller goes on, finds the picker still open and hides it.
    FAIL() << "no cell shows day " << dayOfMonth;
}

// The first four ways accept the choice, the last two cancel it.
enum class Close { Ok, SpaceOnOk, Enter, DoubleClickFifteenth, Escape, CloseBox };

// The start and the three flags are passed to SelectDate in this order; the rest says what the
// user does and what has to come back.
struct PickCase {
    const char* name;
    foundation::bkUtilLib::DateTimeRecord start;
    bool time;
    bool hours;
    bool modal;
    const char* typedHours; // typed into the hours box before it loses the focus; nullptr: untouched
    const char* shownHours; // what the hours box shows then
    Close close;
    foundation::bkUtilLib::DateTimeRecord expected; // a Day of -1: today
    bool cancelled;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure;
// without it the struct would appear as raw bytes.
void PrintTo(const PickCase& row, std::ostream* out)
{
    *out << row.name;
}

class frmDatePickerModes : public testing::TestWithParam<PickCase> {
protected:
    testsupport::TempPrefix m_prefix;
};

TEST_P(frmDatePickerModes, returnsTheChoiceOrAnEmptyRecordWhenCancelled)
{
    const PickCase& row = GetParam();
    frmDatePicker picker;
    // Set to the opposite of the expected result, so the check at the end passes only if
    // SelectDate sets it itself.
    picker.bCancelled = !row.cancelled; // every call starts it anew
    // Has to be set up before SelectDate, which does not return until the picker is closed. The
    // callback runs during that wait, checks the picker and then closes it in the row's way.
    WhenShown<frmDatePicker> answer([&](frmDatePicker& shown) {
        EXPECT_EQ(&shown, &picker);
        EXPECT_TRUE(picker.isActiveWindow());
        EXPECT_TRUE(picker.isVisible());
        EXPECT_EQ(picker.isModal(), row.modal);
        EXPECT_EQ(picker.windowTitle(), QStringLiteral("Select Date"));
        EXPECT_EQ(picker.size(), QSize(195, 207));
        EXPECT_EQ(child<QLabel>(picker, "lblTimeDesc")->isVisible(), row.time);
        // The hours flag picks between two inputs: the time box without it, the hours box and its
        // companion with it. Without the time flag neither is visible.
        EXPECT_EQ(child<QTimeEdit>(picker, "dtTime")->isVisible(), row.time && !row.hours);
        EXPECT_EQ(child<QLineEdit>(picker, "txtHours")->isVisible(), row.time && row.hours);
        EXPECT_EQ(child<QLineEdit>(picker, "txtHoursMins")->isVisible(), row.time && row.hours);
        // Day 0 and negative days such as -7 mean that no date was given, and the calendar opens
        // on today.
        const std::int32_t startDay = row.start.Day > 0 ? row.start.Day : today();
        EXPECT_EQ(child<QCalendarWidget>(picker, "MonthView1")->selectedDate(), kDayZero.addDays(startDay));
        // A null pointer leaves the box alone, while an empty string still enters it and erases
        // it, which is the case that has to become "00".
        if (row.typedHours) {
            child<QLineEdit>(picker, "txtHours")->setFocus();
            // Erases the hour already shown, so that the typed digits replace it instead of being
            // added to it.
            child<QLineEdit>(picker, "txtHours")->selectAll();
            QTest::keyClick(child<QLineEdit>(picker, "txtHours"), Qt::Key_Backspace);
            QTest::keyClicks(child<QLineEdit>(picker, "txtHours"), QString::fromLatin1(row.typedHours));
            child<QTimeEdit>(picker, "dtTime")->setFocus(); // hidden: the focus goes on to the calendar
            // Leaving the hours box is what tidies the entry, so the focus has to move away before
            // the text is checked.
            child<QCalendarWidget>(picker, "MonthView1")->setFocus();
        }
        if (row.shownHours) {
            EXPECT_EQ(child<QLineEdit>(picker, "txtHours")->text(), QString::fromLatin1(row.shownHours));
        }
        switch (row.close) {
        case Close::Ok:
            ASSERT_NE(child<platform::ui::UserControl>(picker, "cmdOK"), nullptr);
            click(child<platform::ui::UserControl>(picker, "cmdOK"));
            break;
        case Close::SpaceOnOk:
            ASSERT_NE(child<platform::ui::UserControl>(picker, "cmdOK"), nullptr);
            child<platform::ui::UserControl>(picker, "cmdOK")->setFocus(Qt::TabFocusReason);
            QTest::keyClick(child<platform::ui::UserControl>(picker, "cmdOK"), Qt::Key_Space);
            break;
        case Close::Enter:
            // Enter is pressed in the time box and not on OK, so this shows that the key accepts
            // the choice from another control.
            child<QTimeEdit>(picker, "dtTime")->setFocus();
            QTest::keyClick(child<QTimeEdit>(picker, "dtTime"), Qt::Key_Return);
            break;
        case Close::DoubleClickFifteenth:
            doubleClickDay(child<QCalendarWidget>(picker, "MonthView1"), 15);
            break;
        case Close::Escape:
            // Sent to the table inside the calendar, so the key has to get past the calendar's own
            // handling to cancel the picker.
            QTest::keyClick(child<QCalendarWidget>(picker, "MonthView1")->findChild<QTableView*>(), Qt::Key_Escape);
            break;
        case Close::CloseBox:
            picker.close();
            break;
        }
        // SelectDate waits for as long as the picker is visible. Hiding it here turns a way of
        // closing that did not work into a failure instead of a test that never ends.
        if (picker.isVisible()) {
            ADD_FAILURE() << "the picker stayed open";
            picker.hide();
        }
    });
    const foundation::bkUtilLib::DateTimeRecord result = picker.SelectDate(row.start, row.time, row.hours, row.modal);
    // Proves that the callback ran exactly once; had it not run, the checks inside it would have
    // been skipped without notice.
    ASSERT_EQ(answer.answered(), 1);
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(picker.bCancelled, row.cancelled);
    EXPECT_EQ(result.Day, row.expected.Day == -1 ? today() : row.expected.Day);
    EXPECT_FLOAT_EQ(result.Seconds, row.expected.Seconds);
}

// Seconds count from midnight: 45000 is 12:30 and 3723 is 01:02:03. With whole hours the minutes
// are lost, so a start of 27000 (07:30) shows "07" and returns 7 * 3600 = 25200. "99" is held to
// 23 and gives 82800, and "a-5" keeps just its 5 and gives 18000. Cancelled rows expect day 0 and
// 0 seconds, whatever the start was.
INSTANTIATE_TEST_SUITE_P(
    Table, frmDatePickerModes,
    testing::Values(
        // Day only: the bare day, whatever time the start had.
        PickCase{"dayOnlyModelessOk",
                 {kLeapDay, 3600},
                 false,
                 false,
                 false,
                 nullptr,
                 nullptr,
                 Close::Ok,
                 {kLeapDay, 0},
                 false},
        PickCase{"dayZeroOpensOnToday", {0, 0}, false, false, false, nullptr, nullptr, Close::Ok, {-1, 0}, false},
        PickCase{"negativeDayOpensOnToday", {-7, 100}, false, false, true, nullptr, nullptr, Close::Ok, {-1, 0}, false},
        PickCase{"doubleClickOnADayAccepts",
                 {kLeapDay, 0},
                 false,
                 false,
                 false,
                 nullptr,
                 nullptr,
                 Close::DoubleClickFifteenth,
                 {kFifteenth, 0},
                 false},
        PickCase{
            "escapeCancelsModeless", {kLeapDay, 0}, false, false, false, nullptr, nullptr, Close::Escape, {0, 0}, true},
        PickCase{
            "closeBoxCancelsModal", {kLeapDay, 0}, true, false, true, nullptr, nullptr, Close::CloseBox, {0, 0}, true},
        // Time picker: the calendar's day with the picker's time of day.
        PickCase{"timePickerJoinsDayAndTime",
                 {kLeapDay, 45000},
                 true,
                 false,
                 true,
                 nullptr,
                 nullptr,
                 Close::Ok,
                 {kLeapDay, 45000},
                 false},
        PickCase{"enterAccepts",
                 {kLeapDay, 3723},
                 true,
                 false,
                 false,
                 nullptr,
                 nullptr,
                 Close::Enter,
                 {kLeapDay, 3723},
                 false},
        PickCase{"spaceOnOkAccepts",
                 {kLeapDay, 3723},
                 true,
                 false,
                 false,
                 nullptr,
                 nullptr,
                 Close::SpaceOnOk,
                 {kLeapDay, 3723},
                 false},
        // Whole hours: the start's hour shown, typed hours kept to 0..23 with two digits.
        PickCase{"hoursShowTheStartsHour",
                 {kLeapDay, 27000},
                 true,
                 true,
                 true,
                 nullptr,
                 "07",
                 Close::Ok,
                 {kLeapDay, 25200},
                 false},
        PickCase{"hoursTypedSevenBecomes07",
                 {kLeapDay, 0},
                 true,
                 true,
                 false,
                 "7",
                 "07",
                 Close::Ok,
                 {kLeapDay, 25200},
                 false},
        PickCase{"hoursAbove23BecomeTwentyThree",
                 {kLeapDay, 0},
                 true,
                 true,
                 false,
                 "99",
                 "23",
                 Close::Ok,
                 {kLeapDay, 82800},
                 false},
        PickCase{"hoursEmptiedBecome00", {kLeapDay, 3600}, true, true, true, "", "00", Close::Ok, {kLeapDay, 0}, false},
        PickCase{"hoursDropLettersAndSigns",
                 {kLeapDay, 0},
                 true,
                 true,
                 false,
                 "a-5",
                 "05",
                 Close::Ok,
                 {kLeapDay, 18000},
                 false},
        PickCase{
            "hoursEscapeCancels", {kLeapDay, 3600}, true, true, false, nullptr, "01", Close::Escape, {0, 0}, true}),
    [](const testing::TestParamInfo<PickCase>& caseInfo) { return std::string(caseInfo.param.name); });

// The modeless picker leaves the other windows working: their timers run while SelectDate waits.
TEST(frmDatePicker, theMonthButtonsAreNamedForAScreenReader)
{
    testsupport::TempPrefix prefix;
    frmDatePicker picker;
    QStringList names;
    // These are the object names that Qt's calendar gives its own arrow buttons. They show no
    // text, so a screen reader needs a name supplied for them.
    for (const char* button : {"qt_calendar_prevmonth", "qt_calendar_nextmonth"}) {
        auto* arrow = child<QToolButton>(picker, button);
        ASSERT_NE(arrow, nullptr) << button;
        names << dialogtest::spokenText(arrow);
    }
    EXPECT_EQ(names, (QStringList{"Previous Month", "Next Month"}));
}

TEST(frmDatePicker, modelessPickerLetsOtherWindowsWorkWhileItsCallerWaits)
{
    testsupport::TempPrefix prefix;
    frmDatePicker picker;
    int ticks = 0;
    QTimer other;
    other.setInterval(10);
    QObject::connect(&other, &QTimer::timeout, &other, [&] {
        // The fifth tick closes the picker, after about 50 ms. If other timers stood still during
        // the wait, the picker would not be closed and SelectDate would not return.
        if (++ticks == 5)
            picker.close();
    });
    other.start();
    picker.SelectDate({kLeapDay, 0}, false, false, false);
    // Exactly five: SelectDate returns once the picker is closed, before another tick is handled.
    EXPECT_EQ(ticks, 5);
    EXPECT_TRUE(picker.bCancelled);
}

} // namespace

// The picker looks like the other windows: Tahoma 8.25 down to the calendar's days, the program's
// small icon, and every day column whole inside the calendar.
TEST(frmDatePicker, showsTheWindowsLookWithEveryDayColumnWhole)
{
    testsupport::TempPrefix prefix;
    dialogs::frmDatePicker picker;
    picker.show();
    // Column widths and positions are settled by the layout, so they are measured only after the
    // window is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    EXPECT_FALSE(picker.windowIcon().isNull());
    // findChildren searches at every depth, so this includes the calendar's header buttons and the
    // table with its parts, where a font set on the outer widget might not arrive.
    for (const QWidget* control : child<QCalendarWidget>(picker, "MonthView1")->findChildren<QWidget*>()) {
        EXPECT_EQ(control->font().family(), QStringLiteral("Tahoma")) << control->objectName().toStdString();
        EXPECT_DOUBLE_EQ(control->font().pointSizeF(), 8.25) << control->objectName().toStdString();
    }
    const auto* days = child<QCalendarWidget>(picker, "MonthView1")->findChild<QTableView*>();
    ASSERT_NE(days, nullptr);
    // The width of a two-digit day in the table's own font is the least that a column needs to
    // show its number uncut.
    const int widest = days->fontMetrics().horizontalAdvance(QStringLiteral("28"));
    for (int column = 0; column < days->model()->columnCount(); ++column) {
        EXPECT_GE(days->columnWidth(column), widest) << column;
        // The column's right edge has to lie inside the viewport; a column could be wide enough
        // and still be cut off at the calendar's side.
        EXPECT_LE(days->columnViewportPosition(column) + days->columnWidth(column), days->viewport()->width())
            << column;
    }
    // right() is the last pixel inside the rectangle (left + width - 1), so it is compared with
    // the picker's last pixel, width - 1.
    EXPECT_LE(child<QCalendarWidget>(picker, "MonthView1")->geometry().right(), picker.width() - 1);
}
