// The program settings on a prefix of the test's own: the checks of OK in their order, what OK
// stores (only the password's digest), the password check box, and the automatic-logon status line.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "dialogs/ChooserBackendQt.h"
#include "dialogs/frmAutoLogon.h"
#include "dialogs/frmChangePassword.h"
#include "dialogs/frmOptions.h"
#include "foundation/CSettings.h"
#include "foundation/modCrypt.h"
#include "foundation/modKorvale.h"
#include "foundation/modReg2Ini.h"
#include "foundation/utillib/bkUtilLib.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/WinPath.h"
#include "platform/WinlogonStore.h"
#include "platform/ui/MessageBoxQt.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/TempPrefix.h"
#include "tests/support/UiTestSupport.h"
#include "tests/support/WhenShown.h"

using namespace korvale;
using uitest::child;
using uitest::WhenShown;

using dialogs::frmAutoLogon;
using dialogs::frmChangePassword;
using dialogs::frmOptions;
using platform::ui::MessageBoxQt;

namespace {

namespace fs = std::filesystem;

// The path below HKEY_LOCAL_MACHINE that the status cases fill through modReg2Ini. The hive test
// further down spells the same path out, because it writes the file's raw text.
constexpr const char* kWinlogon = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
// MD5 of "secret" and of the empty text, as any MD5 tool gives them.
constexpr const char* kSecretDigest = "5eb65d433a752f20d1da4eb86c784c8a";
// The digest settings.Password() gives while no password has been stored. Comparing with it proves
// that nothing was written before OK.
constexpr const char* kEmptyDigest = "d41d8cd98f00b204e9800998ecf8427e";

using dialogtest::click;
using dialogtest::FakeChooser;
using dialogtest::readFile;
using dialogtest::writeFile;

// Shared ground for the dialog tests. Members are built in the order declared, so the prefix
// exists before the settings and outlives them. Each test, and each row of a table, gets a fixture
// of its own.
class Options : public testing::Test {
protected:
    void SetUp() override
    {
        // The message box state is static, so a prompt left by an earlier test would otherwise
        // show up in lastPrompt().
        MessageBoxQt::reset();
        dialogs::ChooserBackendQt::install();
        chooser = std::make_shared<FakeChooser>();
        // Set after install(), so that the browse button reaches the fake, whose title, startedAt
        // and answer the chooser test reads and sets.
        foundation::bkUtilLib::DialogHelper::SetBackend(chooser);
    }
    // Takes the fake out again, so that it does not stay the dialog helper's backend beyond its
    // test.
    void TearDown() override { foundation::bkUtilLib::DialogHelper::SetBackend(nullptr); }

    std::unique_ptr<frmOptions> open()
    {
        // toolStarts is read at each call and not copied here, so a test can change the outcome
        // while the window is already open.
        auto window = std::make_unique<frmOptions>(nullptr, [this] {
            ++launches;
            return toolStarts;
        });
        window->show();
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns the window.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    testsupport::TempPrefix prefix;
    foundation::CSettings settings;
    std::shared_ptr<FakeChooser> chooser;
    int launches = 0;
    bool toolStarts = false;
};

// ---------------------------------------------------------------------------------------------
// OK: the checks in their order, then the three log lines and the four settings

struct OkCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char* name;
    const char* delay;
    bool tickPassword;
    const char* logFolder; // relative to drive C:, or a Windows path when it starts with a letter and colon
    const char* message;   // nullptr: OK saves
    // Compared only in rows that save; the rows with a message carry 0 here, which is not looked
    // at.
    std::int32_t savedDelay;
};

class OptionsOk : public Options, public testing::WithParamInterface<OkCase> {};

TEST_P(OptionsOk, checksInOrderAndSavesOnlyWhenAllPass)
{
    const OkCase& row = GetParam();
    // Read before OK runs, because a successful OK replaces the location, while both the log check
    // and the refusal check need the former one.
    const std::string oldFolder = settings.LogLocation();
    const fs::path oldLogs = platform::WinPath::hostPath(oldFolder);
    // The folder has to exist: is_empty and directory_iterator throw on a missing path. A refused
    // OK must leave it empty, and an accepted one must put its log there.
    fs::create_directories(oldLogs);
    // 30 is in range and differs from the delay of every saving row (0, 3600, 12 and 10), so an
    // unchanged value cannot pass for a saved one.
    settings.SetAlternateSequenceDelay(30);
    auto window = open();
    // setText bypasses the filtering of typed keys, so texts such as "-1" and "  12x" reach the
    // check behind OK.
    child<QLineEdit>(*window, "txtAltDelay")->setText(QString::fromLatin1(row.delay));
    if (row.tickPassword) {
        // No password yet: ticking asks for one; cancelling leaves the box ticked without one.
        WhenShown<frmChangePassword> cancel(
            [](frmChangePassword& dialog) { click(child<QWidget>(dialog, "cmdCancel")); });
        // The password window opens and is answered within this call, so its responder has to be
        // in place first, and answered() is already 1 on the next line.
        child<QCheckBox>(*window, "chkPassword")->setChecked(true);
        EXPECT_EQ(cancel.answered(), 1);
    }
    // A colon as second character marks a full path, used as it stands: "Q:\Logs" stays the same,
    // while "New\Deep\Logs" becomes "C:\New\Deep\Logs".
    const std::string folder =
        row.logFolder[1] == ':' ? std::string(row.logFolder) : "C:\\" + std::string(row.logFolder);
    child<QLineEdit>(*window, "txtLogPath")->setText(QString::fromStdString(folder));
    // Queued before the click, because a prompt would be raised and answered inside it. Saving
    // rows raise none.
    MessageBoxQt::setNextAnswer(platform::MessageBox::Ok);
    click(child<QWidget>(*window, "cmdOk"));

    const auto prompt = MessageBoxQt::lastPrompt();
    if (row.message) {
        // Fatal, since the next lines dereference the optional.
        ASSERT_TRUE(prompt.has_value());
        EXPECT_EQ(prompt->text, QString::fromLatin1(row.message));
        EXPECT_EQ(prompt->flags, platform::MessageBox::Exclamation);
        EXPECT_TRUE(window->isVisible());
        // A refusal must be complete: the window stays open, delay and folder keep their old
        // values and no log line is written.
        EXPECT_EQ(settings.AlternateSequenceDelay(), 30);
        EXPECT_EQ(settings.LogLocation(), oldFolder);
        EXPECT_TRUE(fs::is_empty(oldLogs));
        return;
    }
    // The streamed text is evaluated only if the expectation fails, that is when there is a
    // prompt, so an empty optional is not dereferenced.
    EXPECT_FALSE(prompt.has_value()) << prompt->text.toStdString();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(settings.AlternateSequenceDelay(), row.savedDelay);
    EXPECT_EQ(settings.LogLocation(), folder);
    EXPECT_FALSE(settings.UsePassword());
    EXPECT_TRUE(fs::is_directory(platform::WinPath::hostPath(folder)));
    // The change is logged in the folder that was in use until now.
    fs::path oldLog;
    // The log's file name is not assumed; the entry listed last is taken, which counts on OK
    // leaving a single file here.
    for (const auto& entry : fs::directory_iterator(oldLogs))
        oldLog = entry.path();
    const std::string log = readFile(oldLog);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), '\n');
    EXPECT_NE(log.find("\tProgram Settings Changed\n\n"), std::string::npos) << log;
}

// The limits 0 and 3600 pass, while -1 and 3601 do not. Empty text counts as 0, and "  12x" gives
// 12 because reading skips the blanks and stops at the x. Two rows prove the order:
// delayCheckedBeforePassword breaks all three rules and gets the delay message, passwordRequired
// breaks the last two and gets the password message.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionsOk,
    testing::Values(OkCase{"lowestDelay", "0", false, "Logs", nullptr, 0},
                    OkCase{"highestDelay", "3600", false, "Logs", nullptr, 3600},
                    OkCase{"emptyDelayIsZero", "", false, "Logs", nullptr, 0},
                    OkCase{"delayWithLeadingBlanksAndTail", "  12x", false, "Logs", nullptr, 12},
                    OkCase{"delayAboveRange", "3601", false, "Logs",
                           "The Delay on the alternate sequence must be between 0 and 3600 seconds!", 0},
                    OkCase{"negativeDelay", "-1", false, "Logs",
                           "The Delay on the alternate sequence must be between 0 and 3600 seconds!", 0},
                    OkCase{"delayCheckedBeforePassword", "9999", true, "Q:\\Nowhere",
                           "The Delay on the alternate sequence must be between 0 and 3600 seconds!", 0},
                    OkCase{"passwordRequired", "10", true, "Q:\\Nowhere",
                           "You must enter a password to protect your settings!", 0},
                    OkCase{"missingFolderCreated", "10", false, "New\\Deep\\Logs", nullptr, 10},
                    OkCase{"folderOnMissingDrive", "10", false, "Q:\\Logs",
                           "The Log path does not exist and could not be created.  Please choose another!", 0}),
    [](const testing::TestParamInfo<OkCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(Options, cancelEscAndTheCloseBoxWriteNothingEvenAfterANewPassword)
{
    // 0 is the Cancel button, 1 the Esc key and 2 the close box. Each round opens a new window and
    // sets a password in it again.
    for (int way = 0; way < 3; ++way) {
        auto window = open();
        child<QLineEdit>(*window, "txtAltDelay")->setText(QStringLiteral("99"));
        WhenShown<frmChangePassword> type([](frmChangePassword& dialog) {
            child<QLineEdit>(dialog, "txtNewPassword")->setText(QStringLiteral("secret"));
            child<QLineEdit>(dialog, "txtReNewPassword")->setText(QStringLiteral("secret"));
            // The password window confirms with a message of its own, so the answer is queued
            // before its OK is clicked.
            MessageBoxQt::setNextAnswer(platform::MessageBox::Ok);
            click(child<QWidget>(dialog, "cmdOk"));
        });
        child<QCheckBox>(*window, "chkPassword")->setChecked(true);
        // The window already shows the new password as set although it holds it only for itself;
        // the checks after closing prove that it was dropped.
        EXPECT_TRUE(child<QLabel>(*window, "lblPasswordSet")->isVisible());
        if (way == 0)
            click(child<QWidget>(*window, "cmdCancel"));
        else if (way == 1)
            QTest::keyClick(window.get(), Qt::Key_Escape);
        else
            window->close();
        EXPECT_FALSE(window->isVisible()) << way;
        EXPECT_EQ(settings.AlternateSequenceDelay(), foundation::CSettings().AlternateSequenceDelay());
        EXPECT_EQ(settings.Password(), kEmptyDigest);
        EXPECT_FALSE(settings.UsePassword());
    }
}

// ---------------------------------------------------------------------------------------------
// The password check box

TEST_F(Options, defaultSettingsTickingAsksForAPasswordAndOkStoresOnlyItsDigest)
{
    // A precondition: with a password already stored, ticking the box would not ask for one.
    ASSERT_EQ(settings.Password(), kEmptyDigest);
    auto window = open();
    EXPECT_FALSE(child<QCheckBox>(*window, "chkPassword")->isChecked());
    EXPECT_TRUE(child<QLabel>(*window, "lblNoPassword")->isVisible());
    // Two things vary separately: whether a password exists decides which label is visible, and
    // the check box decides whether that label is enabled. Here that gives a greyed lblNoPassword;
    // after ticking and typing, an enabled lblPasswordSet.
    EXPECT_FALSE(child<QLabel>(*window, "lblNoPassword")->isEnabled());
    EXPECT_FALSE(child<QLabel>(*window, "lblPasswordSet")->isVisible());

    WhenShown<frmChangePassword> type([](frmChangePassword& dialog) {
        QTest::keyClicks(child<QLineEdit>(dialog, "txtNewPassword"), QStringLiteral("secret"));
        QTest::keyClicks(child<QLineEdit>(dialog, "txtReNewPassword"), QStringLiteral("secret"));
        MessageBoxQt::setNextAnswer(platform::MessageBox::Ok);
        click(child<QWidget>(dialog, "cmdOk"));
    });
    child<QCheckBox>(*window, "chkPassword")->setChecked(true);
    EXPECT_EQ(type.answered(), 1);
    EXPECT_TRUE(child<QLabel>(*window, "lblPasswordSet")->isVisible());
    EXPECT_TRUE(child<QLabel>(*window, "lblPasswordSet")->isEnabled());
    EXPECT_FALSE(child<QLabel>(*window, "lblNoPassword")->isVisible());
    EXPECT_EQ(MessageBoxQt::lastPrompt()->text, QStringLiteral("Your password has been saved"));
    // Nothing is stored before OK.
    EXPECT_EQ(settings.Password(), kEmptyDigest);

    // Clears the confirmation of the password window, so that a prompt found after the click could
    // only come from OK.
    MessageBoxQt::reset();
    click(child<QWidget>(*window, "cmdOk"));
    EXPECT_FALSE(MessageBoxQt::lastPrompt().has_value());
    EXPECT_TRUE(settings.UsePassword());
    EXPECT_EQ(settings.Password(), kSecretDigest);
    // The whole file is searched as raw text, so the plain password would be found under whatever
    // key it had been written.
    const std::string ini = readFile(prefix.settingsFile());
    EXPECT_EQ(ini.find("secret"), std::string::npos);
}

TEST_F(Options, anExistingPasswordIsChangedOnlyByItsButtonAndKeptWhenProtectionIsSwitchedOff)
{
    // Stored before open(), since the window takes its first state from the settings.
    settings.SetUsePassword(true);
    settings.SetPassword(foundation::modCrypt::MD5("old"));
    auto window = open();
    EXPECT_TRUE(child<QCheckBox>(*window, "chkPassword")->isChecked());
    EXPECT_TRUE(child<QLabel>(*window, "lblPasswordSet")->isVisible());
    // A property that does not exist would read as false, so this true result also gives the later
    // check for false its meaning.
    EXPECT_TRUE(child<QWidget>(*window, "cmdPassword")->property("Enabled").toBool());

    // Stays armed through all the toggling below. A count of 0 then proves that ticking does not
    // ask again once a password exists, and the later 1 that the button does.
    WhenShown<frmChangePassword> cancel([](frmChangePassword& dialog) { dialog.close(); });
    child<QCheckBox>(*window, "chkPassword")->setChecked(false);
    child<QCheckBox>(*window, "chkPassword")->setChecked(true);
    child<QCheckBox>(*window, "chkPassword")->setChecked(false);
    EXPECT_EQ(cancel.answered(), 0);
    EXPECT_FALSE(child<QWidget>(*window, "cmdPassword")->property("Enabled").toBool());
    EXPECT_FALSE(child<QLabel>(*window, "lblPasswordSet")->isEnabled());

    // The button is disabled while the box is clear, so the box is ticked again before the click.
    child<QCheckBox>(*window, "chkPassword")->setChecked(true);
    click(child<QWidget>(*window, "cmdPassword"));
    EXPECT_EQ(cancel.answered(), 1);
    // The close box of the password window changes nothing.
    EXPECT_TRUE(child<QLabel>(*window, "lblPasswordSet")->isVisible());

    // Switching protection off clears only the flag; the digest of "old" must survive OK.
    child<QCheckBox>(*window, "chkPassword")->setChecked(false);
    click(child<QWidget>(*window, "cmdOk"));
    EXPECT_FALSE(settings.UsePassword());
    EXPECT_EQ(settings.Password(), foundation::modCrypt::MD5("old"));
}

// ---------------------------------------------------------------------------------------------
// Log folder chooser, delay box and the automatic-logon status line

TEST_F(Options, theLogFolderChooserStartsAtTheBoxAndOnlyAnAnswerReplacesIt)
{
    auto window = open();
    child<QLineEdit>(*window, "txtLogPath")->setText(QStringLiteral("C:\\Start"));
    click(child<QWidget>(*window, "cmdBrowseLogs"));
    EXPECT_EQ(chooser->title, "Select Logs Folder");
    EXPECT_EQ(chooser->startedAt, "C:\\Start");
    // The fake has been given no answer yet, which stands for a cancelled chooser: the box keeps
    // its text.
    EXPECT_EQ(child<QLineEdit>(*window, "txtLogPath")->text(), QStringLiteral("C:\\Start"));
    chooser->answer = "Z:\\tmp";
    click(child<QWidget>(*window, "cmdBrowseLogs"));
    EXPECT_EQ(child<QLineEdit>(*window, "txtLogPath")->text(), QStringLiteral("Z:\\tmp"));
}

TEST_F(Options, theDelayBoxTakesFourDigitsOnlyAndSelectsItsTextOnFocus)
{
    settings.SetAlternateSequenceDelay(45);
    auto window = open();
    window->activateWindow();
    // Focus events reach a widget only in the active window, so the test cannot go on without it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The window opens with the focus on the delay box. Moving it away first makes the next line a
    // real change of focus.
    child<QLineEdit>(*window, "txtLogPath")->setFocus();
    child<QLineEdit>(*window, "txtAltDelay")->setFocus();
    // The selection may arrive only once events are processed, so this polls up to 50 times 10 ms,
    // about half a second.
    for (int wait = 0; wait < 50 && child<QLineEdit>(*window, "txtAltDelay")->selectedText().isEmpty(); ++wait)
        QTest::qWait(10);
    EXPECT_EQ(child<QLineEdit>(*window, "txtAltDelay")->selectedText(), QStringLiteral("45"));
    child<QLineEdit>(*window, "txtAltDelay")->clear();
    // The letters and the minus sign are dropped, leaving 1, 2, 3, 4 and 5; the fifth digit no
    // longer fits, so "1234" remains.
    QTest::keyClicks(child<QLineEdit>(*window, "txtAltDelay"), QStringLiteral("1a2b-345"));
    EXPECT_EQ(child<QLineEdit>(*window, "txtAltDelay")->text(), QStringLiteral("1234"));
}

TEST_F(Options, aStoredDelayIsShownWholeSoOneOutOfRangeIsRefused)
{
    // Five digits on purpose: cut to the four that can be typed, 36000 would read 3600, which is
    // in range, and OK would quietly store a different delay.
    settings.SetAlternateSequenceDelay(36000);
    auto window = open();
    EXPECT_EQ(child<QLineEdit>(*window, "txtAltDelay")->text(), QStringLiteral("36000"));
    MessageBoxQt::setNextAnswer(platform::MessageBox::Ok);
    click(child<QWidget>(*window, "cmdOk"));
    ASSERT_TRUE(MessageBoxQt::lastPrompt().has_value());
    EXPECT_EQ(MessageBoxQt::lastPrompt()->text,
              QStringLiteral("The Delay on the alternate sequence must be between 0 and 3600 seconds!"));
    EXPECT_EQ(settings.AlternateSequenceDelay(), 36000);
}

TEST_F(Options, opensOnTheDelayBoxAndEnterOnChangePressesChangeNotOk)
{
    auto window = open();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(*window, "txtAltDelay"));
    // A marker: had Enter pressed OK, 99 would have been stored and the window closed.
    child<QLineEdit>(*window, "txtAltDelay")->setText(QStringLiteral("99"));
    // With the tool reported as started, the logon window does not open; nothing here would answer
    // it.
    toolStarts = true;
    child<QWidget>(*window, "cmdAutoLogon")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(child<QWidget>(*window, "cmdAutoLogon"), Qt::Key_Return);
    EXPECT_EQ(launches, 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(settings.AlternateSequenceDelay(), 99);
}

// One state of the Winlogon values and the sentence the window must show for it.
struct StatusCase {
    const char* name;
    const char* autoAdminLogon; // nullptr: the value is missing
    const char* user;
    const char* domain;
    const char* status;
};

class OptionsStatus : public Options, public testing::WithParamInterface<StatusCase> {};

TEST_P(OptionsStatus, theStatusLineNamesTheAccountWithItsDomain)
{
    const StatusCase& row = GetParam();
    // LightDM, with nothing set yet.
    std::filesystem::create_directories(prefix.path() / "host-root/etc/lightdm/lightdm.conf.d");
    // Written before open(), because the window works out its status line while opening.
    foundation::modReg2Ini::SetString(foundation::bkUtilLib::HKEY_LOCAL_MACHINE, kWinlogon, "DefaultUserName", row.user,
                                      "");
    foundation::modReg2Ini::SetString(foundation::bkUtilLib::HKEY_LOCAL_MACHINE, kWinlogon, "DefaultDomainName",
                                      row.domain, "");
    // A null entry leaves the value out altogether, which must read the same as "0".
    if (row.autoAdminLogon)
        foundation::modReg2Ini::SetString(foundation::bkUtilLib::HKEY_LOCAL_MACHINE, kWinlogon, "AutoAdminLogon",
                                          row.autoAdminLogon, "");
    auto window = open();
    EXPECT_EQ(child<QLabel>(*window, "lblAutoLogon")->text(), QString::fromLatin1(row.status));
    // A screen reader reads the sentence itself.
    EXPECT_EQ(dialogtest::spokenText(child<QLabel>(*window, "lblAutoLogon")), QString::fromLatin1(row.status));
}

// No LightDM folder is made here, unlike in the table's cases. The stored "1" and user name would
// otherwise give a sentence naming 'kiosk'.
TEST_F(Options, withoutADisplayManagerTheStatusLineNeverClaimsAnAutomaticLogon)
{
    // As an earlier Korvale left the hive: switched on, for an account nothing will log on.
    writeFile(platform::Registry::hiveFile(platform::RootKey::LocalMachine),
              "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon]\n"
              "\"AutoAdminLogon\"=\"1\"\n\"DefaultUserName\"=\"kiosk\"\n");
    auto window = open();
    EXPECT_EQ(child<QLabel>(*window, "lblAutoLogon")->text(),
              QStringLiteral("This computer is not configured to automatically Logon to Windows"));
}

// The account stored with its domain is no longer the one logged on: the line pairs the account
// the manager logs on with no other account's domain.
TEST_F(Options, theStatusLineNeverPairsTheAccountLoggedOnWithAnotherAccountsDomain)
{
    std::filesystem::create_directories(prefix.path() / "host-root/etc/lightdm/lightdm.conf.d");
    // Stores kiosk together with the domain HQ, the pair that goes stale with the next line.
    ASSERT_TRUE(platform::WinlogonStore::apply({true, "kiosk", "HQ"}).ok());
    // LightDM reads this folder in name order and later files win, so the late-sorting name makes
    // site the account logged on. The line must then say 'site' and not 'HQ\site'.
    writeFile(prefix.path() / "host-root/etc/lightdm/lightdm.conf.d/zzz-site.conf", "[Seat:*]\nautologin-user=site\n");
    auto window = open();
    EXPECT_EQ(child<QLabel>(*window, "lblAutoLogon")->text(),
              QStringLiteral("This computer will automatically Logon to Windows as 'site'"));
}

// The "off" row has both a user and a domain, so only the switch can keep the account out of the
// sentence. An empty domain drops the backslash as well: 'kim' against 'HQ\kim'.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionsStatus,
    testing::Values(
        StatusCase{"missing", nullptr, "kim", "", "This computer is not configured to automatically Logon to Windows"},
        StatusCase{"off", "0", "kim", "HQ", "This computer is not configured to automatically Logon to Windows"},
        StatusCase{"noDomain", "1", "kim", "", "This computer will automatically Logon to Windows as 'kim'"},
        StatusCase{"withDomain", "1", "kim", "HQ", "This computer will automatically Logon to Windows as 'HQ\\kim'"}),
    [](const testing::TestParamInfo<StatusCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(Options, changeRunsTheToolAndElseTheLogonWindowWithoutItsReminderThenRereadsTheStatus)
{
    auto window = open();
    toolStarts = true;
    // Written after the window opened, as the tool would do it, so the label can name kim only if
    // the status is read again after the click.
    writeFile(prefix.path() / "host-root/etc/lightdm/lightdm.conf", "[Seat:*]\nautologin-user=kim\n");
    // Armed for both clicks: it must stay unused while the tool starts and answer once when it
    // does not. Its OK with the box cleared switches the automatic logon off.
    WhenShown<frmAutoLogon> logon([](frmAutoLogon& dialog) {
        EXPECT_FALSE(child<QCheckBox>(dialog, "chkShowAgain")->isVisible());
        child<QCheckBox>(dialog, "chkAutomaticLogon")->setChecked(false);
        click(child<QWidget>(dialog, "cmdOk"));
    });
    click(child<QWidget>(*window, "cmdAutoLogon"));
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(logon.answered(), 0);
    EXPECT_EQ(child<QLabel>(*window, "lblAutoLogon")->text(),
              QStringLiteral("This computer will automatically Logon to Windows as 'kim'"));

    // The tool is still tried first, hence the second launch; its failure is what brings up the
    // logon window.
    toolStarts = false;
    click(child<QWidget>(*window, "cmdAutoLogon"));
    EXPECT_EQ(launches, 2);
    EXPECT_EQ(logon.answered(), 1);
    EXPECT_EQ(child<QLabel>(*window, "lblAutoLogon")->text(),
              QStringLiteral("This computer is not configured to automatically Logon to Windows"));
}

} // namespace
