#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace korvale::dialogs {

/// The automatic logon: on or off, and the account it uses. It reads the Winlogon values when it
/// is made; OK checks them all and then sets the switch, the account and the domain as one change
/// (the display manager's and the hive's), or says why not. The close box writes nothing, and
/// without a display manager OK only removes a password kept in clear. The password box is masked
/// and its text is stored nowhere.
class frmAutoLogon final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmAutoLogon)

public:
    explicit frmAutoLogon(QWidget* owner = nullptr);
    ~frmAutoLogon() override;

    /// Hides "Don't show this window again": an owner that opens the window on request offers no reminder.
    void hideReminderChoice();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    // The window's controls, reached by tests through their object names.
    QLabel* Label1 = nullptr;
    QCheckBox* chkAutomaticLogon = nullptr;
    QGroupBox* fraAccount = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtUsername = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* txtPassword = nullptr;
    QLabel* lblDomainDesc = nullptr;
    QLineEdit* txtDomain = nullptr;
    QCheckBox* chkShowAgain = nullptr;
    QWidget* cmdOk = nullptr;

    void Form_Load();
    void chkAutomaticLogon_Click();
    void chkShowAgain_Click();
    void cmdOk_Click();

    bool m_managerFound = false;
};

} // namespace korvale::dialogs
