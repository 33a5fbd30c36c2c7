#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

namespace korvale::dialogs {

/// The new settings password, typed twice. It stores nothing: the caller empties Tag, shows the
/// window modally, reads Tag (the new password, empty when cancelled) and destroys the window at
/// once, so the text lives no longer than this window.
class frmChangePassword final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmChangePassword)

public:
    explicit frmChangePassword(QWidget* owner = nullptr);
    ~frmChangePassword() override;

    /// The result: the new password as typed, or empty when the window was cancelled.
    QString Tag;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    // The window's controls, reached by tests through their object names.
    QLabel* lblNewPasswordDesc = nullptr;
    QLineEdit* txtNewPassword = nullptr;
    QLabel* lblReNewPasswordDesc = nullptr;
    QLineEdit* txtReNewPassword = nullptr;
    QWidget* cmdOk = nullptr;
    QWidget* cmdCancel = nullptr;

    void Form_Load();
    void txtPassword_Change();
    void cmdOk_Click();
    void cmdCancel_Click();
    void wipe();
};

} // namespace korvale::dialogs
