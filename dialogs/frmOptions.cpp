/*
 * Edits the alternate sequence delay, the settings password and the log folder, and shows whether
 * Windows logs on automatically. Form_Load copies the stored settings into the controls;
 * cmdOk_Click checks them and writes them back as one batch. A new password waits as a hash in
 * PendingPassword until then, so Cancel drops it. The automatic logon part stands apart: its
 * button opens another tool or dialog at once, and Cancel here does not undo what was done there.
 */
#include "dialogs/frmOptions.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "dialogs/ControlTable.h"
#include "dialogs/HoverCommandHost.h"
#include "dialogs/SettingsSaveFailure.h"
#include "dialogs/WindowLook.h"
#include "dialogs/frmAutoLogon.h"
#include "dialogs/frmChangePassword.h"
#include "foundation/CSettings.h"
#include "foundation/LeadingNumber.h"
#include "foundation/bkGeneral.h"
#include "foundation/modCrypt.h"
#include "foundation/modKorvale.h"
#include "foundation/modReg2Ini.h"
#include "foundation/utillib/bkUtilLib.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogFocus.h"
#include "platform/ui/MessageBoxQt.h"
#include "platform/ui/TextBoxFilter.h"
#include "platform/ui/TwipsGeometry.h"

namespace korvale::dialogs {

using platform::ui::TwipsGeometry;
using Kind = ControlTable::Kind;

namespace {

// Relative to HKEY_LOCAL_MACHINE; ShowAutoLogonStatus reads its three values from this key.
constexpr const char* kWinlogonKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";

// The number a text starts with, blanks before it skipped.
std::string_view afterBlanks(std::string_view text)
{
    // Skips spaces but not tabs, and returns the rest of the text, not a number. The result is a
    // view into the caller's string, which must outlive it; a text of blanks gives an empty view.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    return text;
}

} // namespace

// An empty launchLogonAide falls back to LaunchLogonAide2, so m_launchLogonAide can be called
// without a check. Form_Load comes last because it fills the controls and relies on the check box
// already being connected.
frmOptions::frmOptions(QWidget* owner, LogonToolLauncher launchLogonAide)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                         | Qt::MSWindowsFixedSizeDialogHint),
      m_launchLogonAide(launchLogonAide ? std::move(launchLogonAide)
                                        : LogonToolLauncher(&foundation::bkGeneral::LaunchLogonAide2))
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Korvale Options"));
    if (owner)
        setWindowIcon(owner->windowIcon());
    setFont(WindowLook::tahoma());
    WindowLook::makeWhite(this);
    // The lowest buttons end at 4860 + 375 = 5235 twips, which leaves 135 below them.
    setFixedSize(TwipsGeometry::toPixels(5445), TwipsGeometry::toPixels(5370));

    // clang-format off
    const ControlTable::Control controls[] = {
        {KORVALE_MEMBER(fraAltSequence),  Kind::Frame,         nullptr,          "Alternate Sequence ",                                               120,  120,  5205, 735},
        {KORVALE_MEMBER(lblAltDelay),     Kind::WrappedLabel,  "fraAltSequence", "Delay before using the Alternate Sequence :",                       120,  345,  3255, 195},
        {KORVALE_MEMBER(txtAltDelay),     Kind::TextBox,       "fraAltSequence", nullptr,                                                             3420, 300,  615,  285},
        {KORVALE_MEMBER(lblAltDelaySecs), Kind::WrappedLabel,  "fraAltSequence", "seconds ",                                                          4110, 345,  735,  195},
        {KORVALE_MEMBER(fraPassword),     Kind::Frame,         nullptr,          nullptr,                                                             120,  975,  5205, 1095},
        {KORVALE_MEMBER(chkPassword),     Kind::CheckBox,      nullptr,          "Password Protect Settings ",                                        240,  975,  2535, 195},
        {KORVALE_MEMBER(lblNoPassword),   Kind::WrappedLabel,  "fraPassword",    "You have not yet set a Password",                                   120,  450,  3255, 195},
        {KORVALE_MEMBER(lblPasswordSet),  Kind::WrappedLabel,  "fraPassword",    "You have set a password ",                                          120,  450,  3255, 195},
        {KORVALE_MEMBER(cmdPassword),     Kind::Button,        "fraPassword",    "Change Password",                                                   3570, 360,  1455, 375},
        {KORVALE_MEMBER(fraLogging),      Kind::Frame,         nullptr,          "Logging",                                                           120,  2190, 5205, 1095},
        {KORVALE_MEMBER(lblLogPath),      Kind::WrappedLabel,  "fraLogging",     "Store Log files in this folder:",                                   120,  300,  3255, 195},
        {KORVALE_MEMBER(txtLogPath),      Kind::TextBox,       "fraLogging",     nullptr,                                                             120,  600,  4455, 285},
        {KORVALE_MEMBER(cmdBrowseLogs),   Kind::PictureButton, "fraLogging",     nullptr,                                                             4650, 555,  375,  375},
        {KORVALE_MEMBER(fraAutoLogon),    Kind::Frame,         nullptr,          "Automatic Logon Settings:",                                         120,  3405, 5205, 1335},
        {KORVALE_MEMBER(lblAutoLogon),    Kind::WrappedLabel,  "fraAutoLogon",   "This computer is not configured to automatically Logon to Windows", 120,  330,  3735, 855},
        {KORVALE_MEMBER(cmdAutoLogon),    Kind::Button,        "fraAutoLogon",   "Change ",                                                           3960, 570,  1095, 375},
        {KORVALE_MEMBER(cmdOk),           Kind::Button,        nullptr,          "OK",                                                                2820, 4860, 1215, 375},
        {KORVALE_MEMBER(cmdCancel),       Kind::Button,        nullptr,          "Cancel",                                                            4110, 4860, 1215, 375},
    };
    // clang-format on
    ControlTable::create(this, controls);

    // As designed: the password group starts greyed, with its "set" label hidden.
    chkPassword->raise();
    // Disabling the frame disables what is inside it. chkPassword is a child of the window, not of
    // the frame, so it stays usable and can switch the group back on; it is raised because it sits
    // on the frame's top edge.
    fraPassword->setEnabled(false);
    fraPassword->setAccessibleName(QStringLiteral("Password"));
    lblNoPassword->setEnabled(false);
    lblPasswordSet->setEnabled(false);
    lblPasswordSet->hide();
    HoverCommandHost::setEnabled(cmdPassword, false);
    using platform::ui::TextBoxFilter;
    // Four digits allow up to 9999, so cmdOk_Click still has to check the limit of 3600.
    TextBoxFilter::attach(txtAltDelay, TextBoxFilter::Accept::Digits, 4);
    TextBoxFilter::attach(txtLogPath, TextBoxFilter::Accept::Anything);
    platform::ui::DialogFocus::install(this);
    txtAltDelay->setAccessibleName(QStringLiteral("Delay before using the Alternate Sequence, in seconds"));
    txtLogPath->setAccessibleName(QStringLiteral("Store Log files in this folder"));
    if (cmdBrowseLogs) {
        cmdBrowseLogs->setAccessibleName(QStringLiteral("Browse for the log folder"));
        cmdBrowseLogs->setToolTip(QStringLiteral("Browse for the log folder"));
    }
    // The status line is read by its sentence, which changes with the logon settings.
    lblAutoLogon->setAccessibleName({});
    lblAutoLogon->setAccessibleDescription(QStringLiteral("Automatic logon status"));
    if (cmdAutoLogon)
        cmdAutoLogon->setAccessibleName(QStringLiteral("Change automatic logon"));
    HoverCommandHost::setDefaultAndCancel(cmdOk, cmdCancel);

    txtAltDelay->installEventFilter(this);
    txtLogPath->installEventFilter(this);
    // stateChanged also fires when code changes the tick, but not when the state stays the same;
    // Form_Load has to deal with both.
    connect(chkPassword, &QCheckBox::stateChanged, this, &frmOptions::chkPassword_Click);
    HoverCommandHost::onClick(cmdPassword, this, [this] { cmdPassword_Click(); });
    HoverCommandHost::onClick(cmdBrowseLogs, this, [this] { cmdBrowseLogs_Click(); });
    HoverCommandHost::onClick(cmdAutoLogon, this, [this] { cmdAutoLogon_Click(); });
    HoverCommandHost::onClick(cmdOk, this, [this] { cmdOk_Click(); });
    HoverCommandHost::onClick(cmdCancel, this, [this] { cmdCancel_Click(); });

    Form_Load();
}

frmOptions::~frmOptions() = default;

// Loading stays true throughout, so that a stored tick without a password does not open the
// password dialog while the window is being filled.
void frmOptions::Form_Load()
{
    Loading = true;
    Settings = std::make_unique<foundation::CSettings>();
    txtAltDelay->setText(QString::number(Settings->AlternateSequenceDelay()));
    // Must come before the check box is set, because its handler calls PasswordIsSet to choose the
    // label.
    PendingPassword = Settings->Password();
    // Kept to tell whether setChecked will fire the handler. If the tick does not change, the
    // handler is called by hand, or the labels and the button would not match the stored password.
    const bool wasTicked = chkPassword->isChecked();
    chkPassword->setChecked(Settings->UsePassword());
    // An unchanged tick runs no handler of its own.
    if (wasTicked == chkPassword->isChecked())
        chkPassword_Click();
    txtLogPath->setText(QString::fromStdString(Settings->LogLocation()));
    ShowAutoLogonStatus();
    Loading = false;
}

// Works on the MD5 hash, the form in which Settings delivers the password and cmdOk_Click stores
// it.
bool frmOptions::PasswordIsSet() const
{
    return !PendingPassword.empty() && PendingPassword != foundation::modCrypt::MD5("");
}

// Brings the password group in line with the tick and PendingPassword. It runs from the check box,
// from Form_Load and again from cmdPassword_Click once a new password is in.
void frmOptions::chkPassword_Click()
{
    const bool ticked = chkPassword->isChecked();
    fraPassword->setEnabled(ticked);
    lblPasswordSet->setEnabled(ticked);
    lblNoPassword->setEnabled(ticked);
    const bool set = PasswordIsSet();
    // Both labels sit at the same place in the frame, so exactly one is made visible.
    lblPasswordSet->setVisible(set);
    lblNoPassword->setVisible(!set);
    (set ? lblPasswordSet : lblNoPassword)->raise();
    HoverCommandHost::setEnabled(cmdPassword, ticked);
    // Ticking the box without a password leads straight to the password dialog. If the user backs
    // out there, the tick stays and cmdOk_Click refuses to save. If a password is entered,
    // cmdPassword_Click calls this handler again, but now a password is set and the two stop
    // calling each other.
    if (!set && !Loading && ticked)
        cmdPassword_Click();
}

// An empty Tag after exec() means that no new password was given, and PendingPassword keeps its
// value.
void frmOptions::cmdPassword_Click()
{
    QString newPassword;
    {
        // The inner block destroys the window before the text is used. QString shares its data
        // between copies, and fill() on a string still shared with window.Tag would blank a fresh
        // copy instead.
        frmChangePassword window(this);
        window.Tag.clear();
        window.setWindowModality(Qt::WindowModal);
        window.exec();
        newPassword = window.Tag;
    }
    if (!newPassword.isEmpty()) {
        // Just the hash is kept, and it reaches the settings when OK saves them.
        PendingPassword = foundation::modCrypt::MD5(newPassword.toStdString());
        newPassword.fill(QLatin1Char(' '));
        chkPassword_Click();
    }
}

// The chosen folder goes into the text box alone; cmdOk_Click checks and stores it. An empty
// result leaves the box as it was.
void frmOptions::cmdBrowseLogs_Click()
{
    const std::string chosen = foundation::bkUtilLib::dialogHelper().BrowseForFolder(
        this, "Select Logs Folder", txtLogPath->text().toStdString(), true, 0);
    if (!chosen.empty())
        txtLogPath->setText(QString::fromStdString(chosen));
}

void frmOptions::cmdAutoLogon_Click()
{
    // A false result from the launcher brings up the built-in frmAutoLogon instead. The status
    // line is read again in both cases, since either route may have changed the logon settings.
    if (!m_launchLogonAide()) {
        frmAutoLogon window(this);
        window.hideReminderChoice();
        window.setWindowModality(Qt::WindowModal);
        window.exec();
    }
    ShowAutoLogonStatus();
}

void frmOptions::ShowAutoLogonStatus()
{
    // Comes first because Windows redirects a 32-bit process on a 64-bit system to a separate view
    // of HKEY_LOCAL_MACHINE\SOFTWARE, where the values below could mislead.
    if (foundation::bkGeneral::IsWow64()) {
        lblAutoLogon->setText(
            QStringLiteral(" AutoLogon cannot be checked on computers running 64 bit versions of Windows."));
        return;
    }
    if (foundation::modReg2Ini::GetLong(foundation::bkUtilLib::HKEY_LOCAL_MACHINE, kWinlogonKey, "AutoAdminLogon", 0)
        == 0) {
        lblAutoLogon->setText(QStringLiteral("This computer is not configured to automatically Logon to Windows"));
        return;
    }
    std::string account = foundation::modReg2Ini::GetString(foundation::bkUtilLib::HKEY_LOCAL_MACHINE, kWinlogonKey,
                                                            "DefaultUserName", "");
    const std::string domain = foundation::modReg2Ini::GetString(foundation::bkUtilLib::HKEY_LOCAL_MACHINE,
                                                                 kWinlogonKey, "DefaultDomainName", "");
    if (!domain.empty())
        account = domain + "\\" + account;
    lblAutoLogon->setText(QStringLiteral("This computer will automatically Logon to Windows as '")
                          + QString::fromStdString(account) + QStringLiteral("'"));
}

bool frmOptions::eventFilter(QObject* watched, QEvent* event)
{
    // Selecting the text on focus lets typing replace the old value. The event is passed on, so
    // the box still gets its focus as usual.
    if (watched == txtAltDelay || watched == txtLogPath) {
        if (event->type() == QEvent::FocusIn)
            foundation::bkUtilLib::controlHelper().SelectAllText(static_cast<QObject*>(watched));
    }
    return QDialog::eventFilter(watched, event);
}

// Every check runs before the first setting is changed, and a refusal leaves the window open with
// the entries intact. The folder check is last because it can create a folder on disk, which
// should not happen for a delay or password that is refused anyway.
void frmOptions::cmdOk_Click()
{
    // Shows the message but does not leave cmdOk_Click; the return after each call does that.
    const auto refuse = [this](const char* text) {
        platform::ui::MessageBoxQt::show(this, QString::fromLatin1(text),
                                         platform::MessageBox::OkOnly | platform::MessageBox::Exclamation);
    };
    const std::string delayText = txtAltDelay->text().toStdString();
    const double delay = foundation::LeadingNumber::value(afterBlanks(delayText));
    // Both ends are allowed: 0 and 3600 pass, 3601 is refused.
    if (delay < 0 || delay > 3600) {
        refuse("The Delay on the alternate sequence must be between 0 and 3600 seconds!");
        return;
    }
    // An unticked box needs no password, so protection can be switched off without one.
    if (chkPassword->isChecked() && !PasswordIsSet()) {
        refuse("You must enter a password to protect your settings!");
        return;
    }
    const std::string logPath = txtLogPath->text().toStdString();
    auto& folders = foundation::bkUtilLib::folderHelper();
    // Creation is tried only when the folder is missing, and the refusal comes only when that
    // fails too.
    if (!folders.FolderExists(logPath) && !folders.CreateFolder(logPath, 0)) {
        refuse("The Log path does not exist and could not be created.  Please choose another!");
        return;
    }
    // The change is logged in the folder stored until now, also when the folder changes.
    const std::string logFile = foundation::modKorvale::TodaysLogFile();
    // One change of the file: a kill never leaves UsePassword=1 without its Password.
    platform::ProfileBatch batch;
    // The setters have to run after the batch is created and before commit(), or they would not be
    // saved as one change.
    Settings->SetAlternateSequenceDelay(foundation::LeadingNumber::wholeNumber(afterBlanks(delayText)));
    Settings->SetUsePassword(chkPassword->isChecked());
    // Stored whether or not the box is ticked, so switching protection off keeps the password for
    // the next time it is switched on.
    Settings->SetPassword(PendingPassword);
    Settings->SetLogLocation(logPath);
    // A result here means that saving failed. The user is told, nothing is logged, and the window
    // stays open for another try.
    if (const auto failure = batch.commit()) {
        SettingsSaveFailure::report(this, *failure, "Program Settings");
        return;
    }
    // Reached after a successful commit, so the log does not report a change that was not saved.
    // logFile was fixed before SetLogLocation and still names the earlier folder.
    foundation::modKorvale::WriteToLogFile("\r\n", logFile);
    foundation::modKorvale::WriteToLogFile("Program Settings Changed", logFile);
    foundation::modKorvale::WriteToLogFile("\r\n", logFile);
    accept();
}

// Writes nothing, so the stored settings stay as they were. A log folder already created by an OK
// that then failed to save is not removed.
void frmOptions::cmdCancel_Click()
{
    reject();
}

void frmOptions::closeEvent(QCloseEvent* event)
{
    // The close box is Cancel.
    event->ignore();
    // Goes through reject(), so a waiting exec() returns with the same result as after the Cancel
    // button.
    cmdCancel_Click();
}

} // namespace korvale::dialogs
