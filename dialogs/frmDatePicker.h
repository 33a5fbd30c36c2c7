#pragma once

#include <QDialog>
#include <QEventLoop>

#include "foundation/utillib/DateTimeRecord.h"

class QCalendarWidget;
class QTimeEdit;
class QLabel;
class QLineEdit;

namespace korvale::platform::ui {
class UserControl;
}

namespace korvale::dialogs {

/// A small window in which the user picks a day on a month calendar and, when asked for, a time
/// of day with a time picker or as a whole hour. One instance serves every call of SelectDate.
class frmDatePicker final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmDatePicker)

public:
    explicit frmDatePicker(QWidget* parent = nullptr);
    ~frmDatePicker() override;

    /// Shows the picker with StartDate (a Day of 0 or less: now), asking for a time too when bTime,
    /// as a whole hour when bOnlyAllowHours; modal or modeless with a wait loop that keeps the
    /// other windows working. Returns once the picker is closed: the choice, or Day 0 and
    /// Seconds 0 when the user cancelled.
    foundation::bkUtilLib::DateTimeRecord SelectDate(foundation::bkUtilLib::DateTimeRecord StartDate, bool bTime,
                                                     bool bOnlyAllowHours, bool ShowModal);

    /// True when the last SelectDate was closed with Esc or the close box; read after it returns.
    bool bCancelled = false;

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window's controls, reached by tests through their object names.
    QCalendarWidget* MonthView1 = nullptr;
    QLabel* lblTimeDesc = nullptr;
    QTimeEdit* dtTime = nullptr;
    QLineEdit* txtHours = nullptr;
    QLineEdit* txtHoursMins = nullptr;
    platform::ui::UserControl* cmdOK = nullptr;

    void createControls();
    void cmdOK_Click();
    void cancel();
    void txtHours_LostFocus();

    QEventLoop m_wait;
};

} // namespace korvale::dialogs
