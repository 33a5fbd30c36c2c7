#pragma once

#include <QDialog>

#include "platform/SqlLoginProbe.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace korvale::foundation::bkUtilLib {
class SqlServerConnection;
} // namespace korvale::foundation::bkUtilLib

namespace korvale::dialogs {

/// The connection library's own settings dialog: instance, authentication, login name and
/// password, and a button that tries the connection without blocking the window, in the windows' look. OK copies the
/// input into the connection; Cancel leaves it untouched. The password is never shown.
class SqlConnectionDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SqlConnectionDialog)

public:
    SqlConnectionDialog(foundation::bkUtilLib::SqlServerConnection& connection, QWidget* owner);
    ~SqlConnectionDialog() override;

    /// Installs this dialog as SqlServerConnection's editor.
    static void install();

    /// The result line for a connection test that ended with outcome after waiting up to seconds.
    static QString resultText(platform::SqlLoginProbe::Outcome outcome, int seconds);

    /// Applies the input to the connection (OK).
    void accept() override;

private:
    friend class SqlConnectionDialogProbe; // tests shorten the connection test's wait through it

    // The window's controls, reached by tests through their object names.
    QLineEdit* txtInstance = nullptr;
    QComboBox* cboAuthentication = nullptr;
    QLineEdit* txtUserName = nullptr;
    QLineEdit* txtPassword = nullptr;
    QWidget* cmdTest = nullptr;
    QLabel* lblResult = nullptr;
    QWidget* cmdOk = nullptr;
    QWidget* cmdCancel = nullptr;

    foundation::bkUtilLib::SqlServerConnection input() const;
    void cmdTest_Click();
    void updateLoginControls();

    foundation::bkUtilLib::SqlServerConnection& m_connection;
    /// How long the connection test waits for the server's answer.
    int probeSeconds = 15;
    int m_probes = 0;
};

} // namespace korvale::dialogs
