#include "dialogs/frmAutoLogon.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "dialogs/ControlTable.h"
#include "dialogs/HoverCommandHost.h"
#include "foundation/LeadingNumber.h"
#include "foundation/modReg2Ini.h"
#include "foundation/utillib/bkUtilLib.h"
#include "platform/ui/DialogFocus.h"
#include "platform/ui/TwipsGeometry.h"
#include "platform/ui/UserControl.h"

namespace korvale::dialogs {

using platform::ui::TwipsGeometry;
using Kind = ControlTable::Kind;

namespace {

constexpr const char* kWinlogonKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
constexpr const char* kLogonAideKey = "SOFTWARE\\Brenmark\\Utils\\LogonAide";

std::string winlogon(const char* valueName)
{
    return modReg2Ini::GetString(bkUtilLib::HKEY_LOCAL_MACHINE, kWinlogonKey, valueName, "");
}

void setWinlogon(const char* valueName, const QString& text)
{
    modReg2Ini::SetString(bkUtilLib::HKEY_LOCAL_MACHINE, kWinlogonKey, valueName, text.toStdString(), "");
}

} // namespace

frmAutoLogon::frmAutoLogon(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                         | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmAutoLogon"));
    setWindowTitle(QStringLiteral("Windows Automatic Logon"));
    setFont(ControlTable::tahoma());
    ControlTable::makeWhite(this);
    setFixedSize(TwipsGeometry::toPixels(4845), TwipsGeometry::toPixels(3195));

    static constexpr ControlTable::Control controls[] = {
        {"Label1", Kind::CentredLabel, nullptr,
         "It has been detected that this PC is not setup to automatically logon to Windows(tm) when it starts. If "
         "this is because you are using a Novell logon client then you can ignore this message.  Otherwise please "
         "enter the details below.",
         120, 120, 4605, 915},
        {"fraAccount", Kind::Frame, nullptr, nullptr, 120, 1110, 4605, 1455},
        {"chkAutomaticLogon", Kind::CheckBox, nullptr, "Automatically Logon", 240, 1110, 2055, 195},
        {"Label2", Kind::Label, "fraAccount", "Username:", 120, 375, 975, 195},
        {"txtUsername", Kind::TextBox, "fraAccount", nullptr, 1200, 330, 3255, 285},
        {"Label3", Kind::Label, "fraAccount", "Password:", 120, 735, 975, 195},
        {"txtPassword", Kind::PasswordBox, "fraAccount", nullptr, 1200, 690, 3255, 285},
        {"lblDomainDesc", Kind::Label, "fraAccount", "Domain:", 120, 1095, 975, 195},
        {"txtDomain", Kind::TextBox, "fraAccount", nullptr, 1200, 1050, 3255, 285},
        {"chkShowAgain", Kind::CheckBox, nullptr, "Don't show this window again ", 120, 2700, 2775, 255},
        {"cmdOk", Kind::Button, nullptr, "OK", 3510, 2700, 1215, 375},
    };
    ControlTable::create(this, controls);
    const auto find = [this]<typename T>(T*& field, const char* name) {
        field = findChild<T*>(QString::fromLatin1(name));
    };
    find(Label1, "Label1");
    find(chkAutomaticLogon, "chkAutomaticLogon");
    find(fraAccount, "fraAccount");
    find(Label2, "Label2");
    find(txtUsername, "txtUsername");
    find(Label3, "Label3");
    find(txtPassword, "txtPassword");
    find(lblDomainDesc, "lblDomainDesc");
    find(txtDomain, "txtDomain");
    find(chkShowAgain, "chkShowAgain");
    find(cmdOk, "cmdOk");

    fraAccount->setAccessibleName(QStringLiteral("Automatic logon account"));
    txtDomain->setAttribute(Qt::WA_InputMethodEnabled, false);
    txtUsername->setAccessibleName(QStringLiteral("Username"));
    txtPassword->setAccessibleName(QStringLiteral("Password"));
    txtDomain->setAccessibleName(QStringLiteral("Domain"));
    Label2->setBuddy(txtUsername);
    Label3->setBuddy(txtPassword);
    lblDomainDesc->setBuddy(txtDomain);
    if (auto* ok = qobject_cast<platform::ui::UserControl*>(cmdOk))
        ok->setDefault(true);
    for (QLineEdit* box : {txtUsername, txtPassword, txtDomain})
        box->installEventFilter(this);
    connect(chkAutomaticLogon, &QCheckBox::stateChanged, this, &frmAutoLogon::chkAutomaticLogon_Click);
    connect(chkShowAgain, &QCheckBox::stateChanged, this, &frmAutoLogon::chkShowAgain_Click);
    HoverCommandHost::onClick(cmdOk, this, [this] { cmdOk_Click(); });
    platform::ui::DialogFocus::install(this);

    Form_Load();
}

frmAutoLogon::~frmAutoLogon()
{
    txtPassword->clear();
}

void frmAutoLogon::Form_Load()
{
    // Anything but a leading 1 (other numbers included) reads as off.
    std::string onOff = winlogon("AutoAdminLogon");
    onOff.erase(0, onOff.find_first_not_of(' ') == std::string::npos ? onOff.size() : onOff.find_first_not_of(' '));
    chkAutomaticLogon->setChecked(LeadingNumber::wholeNumber(onOff) == 1);
    chkAutomaticLogon_Click();
    txtUsername->setText(QString::fromStdString(winlogon("DefaultUserName")));
    txtPassword->setText(QString::fromStdString(winlogon("DefaultPassword")));
    txtDomain->setText(QString::fromStdString(winlogon("DefaultDomainName")));
    const bool noReminder = modReg2Ini::GetLong(bkUtilLib::HKEY_LOCAL_MACHINE, kLogonAideKey, "NoReminder", 0) == 1;
    chkShowAgain->setChecked(noReminder);
    // Restoring a ticked box writes its 1 back, as its click does.
    if (noReminder)
        chkShowAgain_Click();
}

void frmAutoLogon::chkAutomaticLogon_Click()
{
    const bool on = chkAutomaticLogon->isChecked();
    for (QLineEdit* box : {txtUsername, txtPassword, txtDomain})
        box->setEnabled(on);
}

void frmAutoLogon::chkShowAgain_Click()
{
    modReg2Ini::SetLong(bkUtilLib::HKEY_LOCAL_MACHINE, kLogonAideKey, "NoReminder", chkShowAgain->isChecked() ? 1 : 0,
                        0);
}

bool frmAutoLogon::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == txtUsername || watched == txtPassword || watched == txtDomain))
        bkUtilLib::controlHelper().SelectAllText(static_cast<QObject*>(watched));
    return QDialog::eventFilter(watched, event);
}

void frmAutoLogon::cmdOk_Click()
{
    // No checks: the status line read afterwards shows what was really stored.
    setWinlogon("AutoAdminLogon", chkAutomaticLogon->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    setWinlogon("DefaultUsername", txtUsername->text().trimmed());
    setWinlogon("DefaultPassword", txtPassword->text().trimmed());
    setWinlogon("DefaultDomainName", txtDomain->text().trimmed());
    accept();
}

void frmAutoLogon::closeEvent(QCloseEvent* event)
{
    // The close box leaves without writing.
    event->accept();
    QDialog::done(Rejected);
}

void frmAutoLogon::reject()
{
    // No Cancel button: Esc does nothing, the close box closes without writing.
}

} // namespace korvale::dialogs
