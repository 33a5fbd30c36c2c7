#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace korvale::dialogs {

/// The automatic logon: on or off, and the account it uses. It reads the Winlogon values when it
/// is made and writes all four back on OK (the registry layer carries them to the display manager);
/// the close box writes nothing. The password box is masked and its text goes nowhere else.
class frmAutoLogon final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmAutoLogon)

public:
    explicit frmAutoLogon(QWidget* owner = nullptr);
    ~frmAutoLogon() override;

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

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void Form_Load();
    void chkAutomaticLogon_Click();
    void chkShowAgain_Click();
    void cmdOk_Click();
};

} // namespace korvale::dialogs
