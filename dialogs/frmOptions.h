#pragma once

#include <functional>
#include <memory>

#include <QDialog>
#include <QString>

namespace korvale::foundation {
class CSettings;
} // namespace korvale::foundation
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace korvale::dialogs {

/// Korvale's program settings: the alternate sequence's delay, the settings password (kept only as
/// its MD5 digest), the log folder, and the automatic-logon status with its Change button. OK writes
/// the four settings once every check has passed; Cancel, Esc and the close box write nothing.
class frmOptions final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmOptions)

public:
    /// Starts the sibling automatic-logon tool and waits for it; false when it cannot be started.
    using LogonToolLauncher = std::function<bool()>;

    /// An empty launcher means the installed tool (bkGeneral::LaunchLogonAide2).
    explicit frmOptions(QWidget* owner = nullptr, LogonToolLauncher launchLogonAide = {});
    ~frmOptions() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window's controls, reached by tests through their object names.
    QGroupBox* fraAltSequence = nullptr;
    QLabel* lblAltDelay = nullptr;
    QLineEdit* txtAltDelay = nullptr;
    QLabel* lblAltDelaySecs = nullptr;
    QCheckBox* chkPassword = nullptr;
    QGroupBox* fraPassword = nullptr;
    QLabel* lblNoPassword = nullptr;
    QLabel* lblPasswordSet = nullptr;
    QWidget* cmdPassword = nullptr;
    QGroupBox* fraLogging = nullptr;
    QLabel* lblLogPath = nullptr;
    QLineEdit* txtLogPath = nullptr;
    QWidget* cmdBrowseLogs = nullptr;
    QGroupBox* fraAutoLogon = nullptr;
    QLabel* lblAutoLogon = nullptr;
    QWidget* cmdAutoLogon = nullptr;
    QWidget* cmdOk = nullptr;
    QWidget* cmdCancel = nullptr;

    void Form_Load();
    void chkPassword_Click();
    void cmdPassword_Click();
    void cmdBrowseLogs_Click();
    void cmdAutoLogon_Click();
    void cmdOk_Click();
    void cmdCancel_Click();
    void ShowAutoLogonStatus();
    bool PasswordIsSet() const;

    std::unique_ptr<foundation::CSettings> Settings;
    LogonToolLauncher m_launchLogonAide;
    std::string PendingPassword;
    bool Loading = false;
};

} // namespace korvale::dialogs
