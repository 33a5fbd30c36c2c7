/*
 * Shows the stored automatic logon and changes it through the display manager. The constructor
 * builds the controls from a table, connects them and lastly runs Form_Load, which looks for a
 * display manager and fills the boxes. The result stays in m_managerFound and decides the path of
 * cmdOk_Click: removing the stored password, or checking the entries and applying them. A refusal
 * is shown as a message and leaves the window open with its entries. The reminder tick is stored
 * at each change, not by OK.
 */
#include "dialogs/frmAutoLogon.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "dialogs/ControlTable.h"
#include "dialogs/HoverCommandHost.h"
#include "dialogs/WindowLook.h"
#include "foundation/LeadingNumber.h"
#include "foundation/modReg2Ini.h"
#include "foundation/utillib/bkUtilLib.h"
#include "platform/DisplayManagerBridge.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/WinlogonStore.h"
#include "platform/ui/DialogFocus.h"
#include "platform/ui/MessageBoxQt.h"
#include "platform/ui/TwipsGeometry.h"

namespace korvale::dialogs {

using platform::DisplayManagerBridge;
using platform::WinlogonStore;
using platform::ui::TwipsGeometry;
using Kind = ControlTable::Kind;

namespace {

constexpr const char* kNotSetUp =
    "It has been detected that this PC is not setup to automatically logon to Windows(tm) when it starts. If "
    "this is because you are using a Novell logon client then you can ignore this message.  Otherwise please "
    "enter the details below.";
constexpr const char* kLogonAideKey = "SOFTWARE\\Brenmark\\Utils\\LogonAide";

// The last argument is the fallback, so a value that does not exist comes back empty: Form_Load
// then shows an empty box or, for the switch, off.
std::string winlogon(const char* valueName)
{
    return foundation::modReg2Ini::GetString(foundation::bkUtilLib::HKEY_LOCAL_MACHINE,
                                             std::string(WinlogonStore::kKeyPath), valueName, "");
}

// None gives an empty string; cmdOk_Click asks for a text only after ruling it out. Each other
// problem needs its own case here.
QString accountRefusal(DisplayManagerBridge::AccountProblem problem)
{
    using Problem = DisplayManagerBridge::AccountProblem;
    switch (problem) {
    case Problem::None:
        break;
    case Problem::Empty:
        return QStringLiteral("Please enter the Username of the account to logon automatically.");
    case Problem::Root:
        return QStringLiteral("The account 'root' cannot logon automatically: display managers refuse it. "
                              "Please enter another Username.");
    case Problem::ControlCharacter:
        return QStringLiteral("The Username contains a control character, which no account name can hold.");
    case Problem::TooLong:
        // The system's records hold bytes, and a letter beyond ASCII takes two or more of them.
        return QStringLiteral("The Username is longer than the %1 bytes an account name can have (letters other "
                              "than A to Z take two or more bytes each).")
            .arg(DisplayManagerBridge::kMaxUserName);
    }
    return {};
}

QString writeFailure(const DisplayManagerBridge::Result& result)
{
    using Failure = DisplayManagerBridge::Failure;
    const QString file = QString::fromStdString(result.file.string());
    switch (result.failure) {
    case Failure::None:
        break;
    case Failure::Overridden:
        return QStringLiteral("Automatic logon was not changed: %1 sets it too and overrides Korvale's setting. "
                              "Change or remove the setting there.")
            .arg(file);
    case Failure::CannotRead:
        return QStringLiteral("Automatic logon was not changed: %1 cannot be read.").arg(file);
    case Failure::Busy:
        return QStringLiteral("Automatic logon was not changed: %1 is being changed by another program. Please try "
                              "again later.")
            .arg(file);
    case Failure::CannotWrite:
        // Only the display manager's files need more rights than the user's own.
        if (result.file == platform::Registry::hiveFile(platform::RootKey::LocalMachine))
            return QStringLiteral("Automatic logon was not changed: %1 cannot be written.").arg(file);
        return QStringLiteral("Automatic logon was not changed: %1 cannot be written (changing the display "
                              "manager's configuration needs administrator rights).")
            .arg(file);
    case Failure::NoManager:
    case Failure::RefusedAccount:
        return QStringLiteral("Automatic logon was not changed.");
    }
    return {};
}

} // namespace

frmAutoLogon::frmAutoLogon(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                         | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmAutoLogon"));
    setWindowTitle(QStringLiteral("Windows Automatic Logon"));
    setFont(WindowLook::tahoma());
    WindowLook::makeWhite(this);
    setFixedSize(TwipsGeometry::toPixels(4845), TwipsGeometry::toPixels(3195));

    // clang-format off
    const ControlTable::Control controls[] = {
        {KORVALE_MEMBER(Label1),            Kind::CentredLabel, nullptr,      kNotSetUp,                       120,  120,  4605, 915},
        {KORVALE_MEMBER(fraAccount),        Kind::Frame,        nullptr,      nullptr,                         120,  1110, 4605, 1455},
        {KORVALE_MEMBER(chkAutomaticLogon), Kind::CheckBox,     nullptr,      "Automatically Logon",           240,  1110, 2055, 195},
        {KORVALE_MEMBER(Label2),            Kind::WrappedLabel, "fraAccount", "Username:",                     120,  375,  975,  195},
        {KORVALE_MEMBER(txtUsername),       Kind::TextBox,      "fraAccount", nullptr,                         1200, 330,  3255, 285},
        {KORVALE_MEMBER(Label3),            Kind::WrappedLabel, "fraAccount", "Password:",                     120,  735,  975,  195},
        {KORVALE_MEMBER(txtPassword),       Kind::PasswordBox,  "fraAccount", nullptr,                         1200, 690,  3255, 285},
        {KORVALE_MEMBER(lblDomainDesc),     Kind::WrappedLabel, "fraAccount", "Domain:",                       120,  1095, 975,  195},
        {KORVALE_MEMBER(txtDomain),         Kind::TextBox,      "fraAccount", nullptr,                         1200, 1050, 3255, 285},
        {KORVALE_MEMBER(chkShowAgain),      Kind::CheckBox,     nullptr,      "Don't show this window again ", 120,  2700, 2775, 255},
        {KORVALE_MEMBER(cmdOk),             Kind::Button,       nullptr,      "OK",                            3510, 2700, 1215, 375},
    };
    // clang-format on
    ControlTable::create(this, controls);

    // The frame has no caption of its own: chkAutomaticLogon lies over its top edge (both at 1110)
    // and serves as its title. Screen readers therefore need a name set here.
    fraAccount->setAccessibleName(QStringLiteral("Automatic logon account"));
    txtDomain->setAttribute(Qt::WA_InputMethodEnabled, false);
    txtUsername->setAccessibleName(QStringLiteral("Username"));
    txtPassword->setAccessibleName(QStringLiteral("Password"));
    txtDomain->setAccessibleName(QStringLiteral("Domain"));
    Label2->setBuddy(txtUsername);
    Label3->setBuddy(txtPassword);
    lblDomainDesc->setBuddy(txtDomain);
    HoverCommandHost::setDefaultAndCancel(cmdOk, nullptr);
    for (QLineEdit* box : {txtUsername, txtPassword, txtDomain})
        box->installEventFilter(this);
    // stateChanged also fires when code changes a box, so the setChecked calls in Form_Load reach
    // these handlers too, not only the user's clicks.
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

void frmAutoLogon::hideReminderChoice()
{
    chkShowAgain->hide();
}

void frmAutoLogon::Form_Load()
{
    // Looked up once per window: a display manager installed while it is open counts only for the
    // next window made.
    m_managerFound = DisplayManagerBridge::detect() != DisplayManagerBridge::Manager::None;
    if (!m_managerFound) {
        Label1->setText(QStringLiteral("No supported display manager (LightDM, GDM, SDDM) was found, so automatic "
                                       "logon cannot be set on this computer and nothing is changed."));
        Label1->setAccessibleName(Label1->text());
        // This stops the user but not setChecked below, so the box still shows the stored state.
        chkAutomaticLogon->setEnabled(false);
    }
    // Anything but a leading 1 (other numbers included) reads as off.
    std::string onOff = winlogon("AutoAdminLogon");
    // Drops leading spaces before the number is read: in "  1" the first other character is at 2,
    // so two are erased and "1" remains. Blanks alone give npos, and the whole text goes.
    onOff.erase(0, onOff.find_first_not_of(' ') == std::string::npos ? onOff.size() : onOff.find_first_not_of(' '));
    chkAutomaticLogon->setChecked(foundation::LeadingNumber::wholeNumber(onOff) == 1);
    // A call of its own is needed because a box that stays unticked sends no stateChanged, and the
    // three text boxes would remain enabled.
    chkAutomaticLogon_Click();
    txtUsername->setText(QString::fromStdString(winlogon("DefaultUserName")));
    txtPassword->setText(QString::fromStdString(winlogon("DefaultPassword")));
    txtDomain->setText(QString::fromStdString(winlogon("DefaultDomainName")));
    // A missing value counts as 0. Only 1 ticks the box; a 2, say, leaves it unticked and is not
    // overwritten here.
    const bool noReminder =
        foundation::modReg2Ini::GetLong(foundation::bkUtilLib::HKEY_LOCAL_MACHINE, kLogonAideKey, "NoReminder", 0) == 1;
    chkShowAgain->setChecked(noReminder);
    // Restoring a ticked box writes its 1 back, as its click does.
    if (noReminder)
        chkShowAgain_Click();
}

// Switching off only greys the boxes and keeps their text, so ticking again brings the same
// account back. cmdOk_Click still reads the name and domain while they are greyed.
void frmAutoLogon::chkAutomaticLogon_Click()
{
    const bool on = chkAutomaticLogon->isChecked();
    for (QLineEdit* box : {txtUsername, txtPassword, txtDomain})
        box->setEnabled(on);
}

// Closing the window by its close box does not undo this, since the value is written at the change
// itself.
void frmAutoLogon::chkShowAgain_Click()
{
    foundation::modReg2Ini::SetLong(foundation::bkUtilLib::HKEY_LOCAL_MACHINE, kLogonAideKey, "NoReminder",
                                    chkShowAgain->isChecked() ? 1 : 0, 0);
}

// The text is selected before the box handles its own focus event. That event must still go on
// through the base class to the box: returning true would swallow it, and the box would miss its
// focus handling.
bool frmAutoLogon::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == txtUsername || watched == txtPassword || watched == txtDomain))
        foundation::bkUtilLib::controlHelper().SelectAllText(static_cast<QObject*>(watched));
    return QDialog::eventFilter(watched, event);
}

void frmAutoLogon::cmdOk_Click()
{
    // A box may be greyed when its text is refused, since the domain is checked with the switch
    // off as well; a disabled box cannot take the focus. Null leaves the focus alone.
    const auto refuse = [this](const QString& text, QLineEdit* box) {
        platform::ui::MessageBoxQt::show(this, text, platform::MessageBox::OkOnly | platform::MessageBox::Exclamation);
        if (box && box->isEnabled())
            box->setFocus();
    };
    // Without a display manager nothing would log anyone on: nothing is stored to pretend otherwise,
    // but a password found in clear (copied from Windows or written by hand) goes all the same.
    if (!m_managerFound) {
        if (!WinlogonStore::deleteValue("DefaultPassword")) {
            const QString hive =
                QString::fromStdString(platform::Registry::hiveFile(platform::RootKey::LocalMachine).string());
            refuse(QStringLiteral("The password kept in clear in %1 could not be removed.").arg(hive), nullptr);
            return;
        }
        accept();
        return;
    }
    // Every value is checked before anything is written; the password is never stored.
    WinlogonStore::Account account;
    account.enabled = chkAutomaticLogon->isChecked();
    // Blanks around the name go first, so " anna " is checked and applied as "anna", and a name of
    // blanks only becomes empty. toStdString gives UTF-8, the bytes that the length limit speaks
    // of: "é" counts as two.
    account.user = txtUsername->text().trimmed().toStdString();
    account.domain = txtDomain->text().trimmed().toStdString();
    if (const auto problem = DisplayManagerBridge::checkAccount(account.user, account.enabled);
        problem != DisplayManagerBridge::AccountProblem::None) {
        refuse(accountRefusal(problem), txtUsername);
        return;
    }
    if (WinlogonStore::domainRefused(account.domain)) {
        refuse(QStringLiteral("The Domain contains a control character, which no domain name can hold."), txtDomain);
        return;
    }
    // Reached only when name and domain have both passed. On failure the window stays open with
    // its entries, so OK can be tried again, for example once a busy file is free.
    if (const DisplayManagerBridge::Result result = WinlogonStore::apply(account); !result.ok()) {
        refuse(writeFailure(result), nullptr);
        return;
    }
    accept();
}

// QDialog's own closeEvent would call reject, which does nothing here, and then ignore the event
// because the window is still visible. So this one accepts the event and ends the dialog itself
// with the base class's done.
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
