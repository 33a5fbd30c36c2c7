/*
 * Shows a month calendar, with an optional time or hour field, and turns the choice into a day
 * number plus seconds. The controls are built once; SelectDate refills them, shows the window,
 * blocks in exec() or in the m_wait loop, and then reads the controls back. OK and cancel both end
 * by hiding the window, which releases the waiting SelectDate. They differ just in bCancelled, so
 * that flag decides whether the controls count as an answer.
 */
#include "dialogs/frmDatePicker.h"

#include <cmath>

#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>
#include <QTimer>

#include "dialogs/ControlTable.h"
#include "dialogs/HoverCommandHost.h"
#include "dialogs/ProgramIcon.h"
#include "dialogs/WindowLook.h"
#include "foundation/LeadingNumber.h"
#include "foundation/utillib/bkUtilLib.h"
#include "platform/ui/DialogFocus.h"
#include "platform/ui/TextBoxFilter.h"
#include "platform/ui/TwipsGeometry.h"
#include "platform/ui/UserControl.h"

namespace korvale::dialogs {

using platform::ui::TwipsGeometry;

namespace {

// The OK button ends at 1800 + 975 = 2775 twips, which leaves 150 free at the right edge.
constexpr int kClientWidthTwips = 2925;
// The window's outer height is 3555 twips in every mode; the client area is what the caption leaves.
constexpr int kClientHeightTwips = 3105;
// Day 0 of the OLE date count, so 1 January 1900 is day 2.
const QDate kDayZero(1899, 12, 30);

// Inverse of kDayZero.addDays(): 1 January 1900 gives 2, and a date before day zero gives a
// negative number.
std::int32_t serialOf(const QDate& date)
{
    return static_cast<std::int32_t>(kDayZero.daysTo(date));
}

// Splits the serial into whole days and a day fraction: 2.75 is 1 January 1900 plus 0.75 * 86400 =
// 64800 seconds, which is 18:00.
QDateTime dateTimeOf(foundation::bkUtilLib::OleDate date)
{
    const double day = std::floor(date);
    // Rounded rather than cut, because a binary fraction can land just under the second and would
    // then show 17:59:59 for 18:00.
    const auto seconds = static_cast<int>(std::lround((date - day) * 86400.0));
    return QDateTime(kDayZero.addDays(static_cast<qint64>(day)), QTime(0, 0).addSecs(seconds));
}

} // namespace

frmDatePicker::frmDatePicker(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmDatePicker"));
    setWindowTitle(QStringLiteral("Select Date"));
    setAccessibleName(windowTitle());
    setWindowIcon(ProgramIcon::icon());
    setFont(WindowLook::tahoma());
    WindowLook::makeWhite(this);
    setFixedSize(TwipsGeometry::toPixels(kClientWidthTwips), TwipsGeometry::toPixels(kClientHeightTwips));
    createControls();
}

frmDatePicker::~frmDatePicker() = default;

// dtTime and the txtHours/txtHoursMins pair occupy the same spot at 720, 2640. SelectDate must
// therefore show one or the other, never both.
void frmDatePicker::createControls()
{
    using Kind = ControlTable::Kind;
    using Accept = platform::ui::TextBoxFilter::Accept;
    // clang-format off
    const ControlTable::Control controls[] = {
        // member                      kind                 container caption  left  top   width height  more
        {KORVALE_MEMBER(MonthView1),   Kind::MonthCalendar, nullptr,  nullptr, 120,  120,  2640, 2310,   {.name = "Day"}},
        {KORVALE_MEMBER(lblTimeDesc),  Kind::Label,         nullptr,  "Time:", 180,  2700, 390,  195},
        {KORVALE_MEMBER(dtTime),       Kind::TimePicker,    nullptr,  nullptr, 720,  2640, 1035, 315,    {.name = "Time of day"}},
        {KORVALE_MEMBER(txtHours),     Kind::TextBox,       nullptr,  "00",    720,  2640, 285,  315,    {.hidden = true, .typing = Accept::Digits, .typingLimit = 2, .name = "Hour"}},
        {KORVALE_MEMBER(txtHoursMins), Kind::TextBox,       nullptr,  ":00",   1020, 2640, 315,  315,    {.hidden = true, .readOnly = true, .noFocus = true, .name = "Minutes"}},
        {KORVALE_MEMBER(cmdOK),        Kind::Button,        nullptr,  "OK",    1800, 2640, 975,  375,    {.name = "OK", .defaultButton = true}},
    };
    // clang-format on
    ControlTable::create(this, controls, ControlTable::Naming::None);
    if (lblTimeDesc)
        lblTimeDesc->setBuddy(dtTime);

    // Double-clicking a day or pressing Enter on it counts as OK.
    connect(MonthView1, &QCalendarWidget::activated, this, &frmDatePicker::cmdOK_Click);
    HoverCommandHost::onClick(cmdOK, this, [this] { cmdOK_Click(); });
    // The chain has to be built front to back, as each call places its second widget right after
    // its first. Hidden time fields are skipped when tabbing.
    setTabOrder(txtHours, dtTime);
    setTabOrder(dtTime, MonthView1);
    if (cmdOK)
        setTabOrder(MonthView1, cmdOK);

    // Key preview: the window sees Esc before any control does.
    installEventFilter(this);
    // The search is recursive, so it also reaches the calendar's inner widgets, which hold the
    // focus there. It must come after the controls are created; a widget added later would not be
    // filtered.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    platform::ui::DialogFocus::install(this);
}

foundation::bkUtilLib::DateTimeRecord frmDatePicker::SelectDate(foundation::bkUtilLib::DateTimeRecord StartDate,
                                                                bool bTime, bool bOnlyAllowHours, bool ShowModal)
{
    auto& dates = foundation::bkUtilLib::dateTimeHelper();
    auto& tools = foundation::bkUtilLib::tools();
    // cancel() sets this flag and nothing else clears it, so a cancelled earlier call would
    // otherwise spoil this one.
    bCancelled = false;
    setFixedSize(TwipsGeometry::toPixels(kClientWidthTwips), TwipsGeometry::toPixels(kClientHeightTwips));

    // bOnlyAllowHours has no effect without bTime; the result is then a bare day.
    const bool hours = bTime && bOnlyAllowHours;
    dtTime->setVisible(bTime && !hours);
    txtHours->setVisible(hours);
    txtHoursMins->setVisible(hours);
    lblTimeDesc->setVisible(bTime);
    lblTimeDesc->setBuddy(hours ? static_cast<QWidget*>(txtHours) : dtTime);

    if (StartDate.Day > 0) {
        MonthView1->setSelectedDate(kDayZero.addDays(StartDate.Day));
        dtTime->setTime(dateTimeOf(dates.RecordToDate(StartDate)).time());
        txtHours->setText(
            QString::fromStdString(tools.PadLeft(dates.FormatTimeOfDay(StartDate.Seconds, 4).substr(0, 2), 2, "0")));
    } else {
        const QDateTime now = QDateTime::currentDateTime();
        MonthView1->setSelectedDate(now.date());
        dtTime->setTime(now.time());
        txtHours->setText(
            QString::fromStdString(dates.FormatTimeOfDay(now.time().msecsSinceStartOfDay() / 1000, 4).substr(0, 2)));
    }
    // Selecting the date that is already selected does not turn the page, so the calendar could
    // still show a month browsed to in an earlier call.
    MonthView1->setCurrentPage(MonthView1->selectedDate().year(), MonthView1->selectedDate().month());

    if (ShowModal) {
        exec();
    } else {
        setModal(false);
        show();
        activateWindow();
        // The window may already have been hidden while it was being shown. A quit() that comes
        // before exec() is lost, and the loop would then wait with nothing left to end it.
        if (isVisible())
            m_wait.exec();
    }

    foundation::bkUtilLib::DateTimeRecord result;
    // Hiding leaves the controls' values in place, so they can still be read here.
    const std::int32_t day = serialOf(MonthView1->selectedDate());
    if (bCancelled) {
        result = {};
    } else if (hours) {
        result.Day = day;
        // The hour becomes seconds since midnight: "07" gives 7 * 3600 = 25200.
        result.Seconds = static_cast<float>(foundation::LeadingNumber::value(txtHours->text().toStdString()) * 3600.0);
    } else if (bTime) {
        // The integer division drops the milliseconds. 18:00 gives 64800 seconds, so DateToRecord
        // gets the day plus 0.75.
        const double seconds = dtTime->time().msecsSinceStartOfDay() / 1000;
        result = dates.DateToRecord(day + seconds / 86400.0);
    } else {
        result = dates.DateToRecord(day);
    }
    // Normally hidden by now; this covers a wait that ended without a hide, as when the
    // application quits.
    hide();
    return result;
}

// Leaves the choice in the controls for SelectDate to read; hiding is what ends the wait.
void frmDatePicker::cmdOK_Click()
{
    hide();
}

void frmDatePicker::cancel()
{
    bCancelled = true;
    hide();
}

// Replaces QDialog's own handling, so a rejection from Qt also sets bCancelled and is not taken
// for an OK.
void frmDatePicker::reject()
{
    cancel();
}

void frmDatePicker::closeEvent(QCloseEvent* event)
{
    // The close box does not unload the shared window: it cancels and hides it.
    event->ignore();
    cancel();
}

void frmDatePicker::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Ends the modeless wait whichever way the window was hidden. In the modal case m_wait is not
    // running and this does nothing.
    m_wait.quit();
}

bool frmDatePicker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Esc in an open list or menu (the calendar's month list) only closes it.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && !QApplication::activePopupWidget()) {
            // Returning true keeps the key from the focused control and from QDialog's own Esc
            // handling.
            cancel();
            return true;
        }
    } else if (watched == txtHours && event->type() == QEvent::FocusIn) {
        // After the click that focused it, so the click does not undo the selection.
        QTimer::singleShot(0, txtHours, &QLineEdit::selectAll);
    } else if (watched == txtHours && event->type() == QEvent::FocusOut) {
        txtHours_LostFocus();
    }
    return QDialog::eventFilter(watched, event);
}

// Brings the typed hour into 00 to 23 with two digits: "7" becomes "07" and "45" becomes "23".
void frmDatePicker::txtHours_LostFocus()
{
    const auto hour = static_cast<std::int32_t>(foundation::LeadingNumber::value(txtHours->text().toStdString()));
    txtHours->setText(
        QStringLiteral("%1").arg(foundation::bkUtilLib::tools().Clamp(hour, 0, 23), 2, 10, QLatin1Char('0')));
}

} // namespace korvale::dialogs
