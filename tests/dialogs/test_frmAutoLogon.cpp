// The automatic-logon window against a display-manager configuration root of the test's own:
// loading shows what the manager will do, OK writes the trimmed fields through the registry layer,
// the close box writes nothing.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "dialogs/frmAutoLogon.h"
#include "foundation/modReg2Ini.h"
#include "foundation/utillib/bkUtilLib.h"
#include "platform/DisplayManagerBridge.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/WinlogonStore.h"
#include "platform/ui/MessageBoxQt.h"
#include "platform/ui/SystemColors.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/HeldLock.h"
#include "tests/support/TempPrefix.h"
#include "tests/support/UiTestSupport.h"

using namespace korvale;
using uitest::child;

using dialogs::frmAutoLogon;

namespace {

namespace fs = std::filesystem;

constexpr const char* kWinlogon = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
constexpr const char* kLogonAide = "SOFTWARE\\Brenmark\\Utils\\LogonAide";

using dialogtest::click;
using dialogtest::readFile;
using dialogtest::writeFile;

std::string winlogon(const char* name)
{
    return foundation::modReg2Ini::GetString(foundation::bkUtilLib::HKEY_LOCAL_MACHINE, kWinlogon, name, "<none>");
}

// One supported display manager. The name becomes the test's suffix, and the file with its
// existing text is what makes that manager count as present.
struct ManagerCase {
    const char* name;
    const char* file;     // relative to the configuration root
    const char* existing; // logs "old" on automatically
};

class AutoLogon : public testing::TestWithParam<ManagerCase> {
protected:
    void SetUp() override
    {
        // The manager's file has to be in place before a window is built, because a window that
        // finds no manager disables its box and changes nothing on OK.
        root = prefix.path() / "host-root";
        writeFile(root / GetParam().file, GetParam().existing);
        // The starting values come from two places: the user "old" from the manager's file, the
        // domain "HQ" from the registry value set here.
        foundation::modReg2Ini::SetString(foundation::bkUtilLib::HKEY_LOCAL_MACHINE, kWinlogon, "DefaultDomainName",
                                          "HQ", "");
    }

    std::unique_ptr<frmAutoLogon> open()
    {
        auto window = std::make_unique<frmAutoLogon>();
        window->show();
        // EXPECT rather than ASSERT, because the fatal macros of GoogleTest contain a bare return
        // and compile only in functions returning void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    // Every file of the prefix and of the configuration root (which lies inside it), with its content.
    std::map<fs::path, std::string> snapshot() const { return dialogtest::filesUnder(prefix.path()); }

    // A fixture member outlives the windows, which the tests hold as locals, so the folder is
    // still there while a window is being destroyed.
    testsupport::TempPrefix prefix;
    fs::path root;
};

TEST_P(AutoLogon, loadsWhatTheManagerDoesAndOkWritesTheTrimmedFieldsWithoutThePassword)
{
    auto window = open();
    EXPECT_TRUE(child<QCheckBox>(*window, "chkAutomaticLogon")->isChecked());
    EXPECT_TRUE(child<QLineEdit>(*window, "txtUsername")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(*window, "txtUsername")->text(), QStringLiteral("old"));
    EXPECT_EQ(child<QLineEdit>(*window, "txtDomain")->text(), QStringLiteral("HQ"));
    EXPECT_TRUE(child<QLineEdit>(*window, "txtPassword")->text().isEmpty());
    EXPECT_EQ(child<QLineEdit>(*window, "txtPassword")->echoMode(), QLineEdit::Password);

    // Blanks surround the entries so that trimming shows: "  kim " has to be stored as "kim" and "
    // LAB " as "LAB".
    child<QLineEdit>(*window, "txtUsername")->setText(QStringLiteral("  kim "));
    child<QLineEdit>(*window, "txtPassword")->setText(QStringLiteral(" hunter2 "));
    child<QLineEdit>(*window, "txtDomain")->setText(QStringLiteral(" LAB "));
    click(child<QWidget>(*window, "cmdOk"));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(winlogon("AutoAdminLogon"), "1");
    EXPECT_EQ(winlogon("DefaultUserName"), "kim");
    EXPECT_EQ(winlogon("DefaultDomainName"), "LAB");
    // Equal to the default of winlogon(), so the value does not exist at all, rather than being
    // stored empty.
    EXPECT_EQ(winlogon("DefaultPassword"), "<none>");
    // Searches the whole prefix, the manager's configuration included. Looking for the bare word
    // finds the password in its typed form " hunter2 " as well as trimmed.
    for (const auto& [file, text] : snapshot())
        EXPECT_EQ(text.find("hunter2"), std::string::npos) << file;
    // Reads the account back through the bridge instead of the registry layer, so this checks that
    // the name reached the manager's own configuration.
    EXPECT_EQ(platform::DisplayManagerBridge::read()->user, "kim");

    // Unticked: off, with the account still written from the disabled fields.
    auto again = open();
    child<QCheckBox>(*again, "chkAutomaticLogon")->setChecked(false);
    EXPECT_FALSE(child<QLineEdit>(*again, "txtUsername")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(*again, "txtDomain")->isEnabled());
    // setText works on a disabled box, where typed keys would be ignored. That makes it possible
    // to show that OK takes the account from the greyed fields too.
    child<QLineEdit>(*again, "txtUsername")->setText(QStringLiteral(" lee "));
    click(child<QWidget>(*again, "cmdOk"));
    EXPECT_EQ(winlogon("AutoAdminLogon"), "0");
    EXPECT_EQ(winlogon("DefaultUserName"), "lee");
    // The default is 0 as well, so that the value is really there follows from the string check
    // above; this line adds that it also reads as a number.
    EXPECT_EQ(
        foundation::modReg2Ini::GetLong(foundation::bkUtilLib::HKEY_LOCAL_MACHINE, kWinlogon, "AutoAdminLogon", 0), 0);
}

TEST_P(AutoLogon, theCloseBoxWritesNothing)
{
    auto window = open();
    // Taken after the window is open, so the comparison covers just the edits and the closing.
    const auto before = snapshot();
    // Both edits differ from the loaded state (ticked, "old"), so writing either of them would
    // change a file and show in the comparison.
    child<QCheckBox>(*window, "chkAutomaticLogon")->setChecked(false);
    child<QLineEdit>(*window, "txtUsername")->setText(QStringLiteral("kim"));
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(snapshot(), before);
}

// Each row turns automatic logon on for "old" in the manager's own syntax. GDM has a separate
// switch beside the name, while for LightDM and SDDM the user entry alone is enough. The row's
// name ends the test's name, so it has to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, AutoLogon,
    testing::Values(ManagerCase{"lightdm", "etc/lightdm/lightdm.conf", "[Seat:*]\nautologin-user=old\n"},
                    ManagerCase{"gdm", "etc/gdm3/daemon.conf",
                                "[daemon]\nAutomaticLoginEnable=true\nAutomaticLogin=old\n"},
                    ManagerCase{"sddm", "etc/sddm.conf", "[Autologin]\nUser=old\n"}),
    [](const testing::TestParamInfo<ManagerCase>& caseInfo) { return std::string(caseInfo.param.name); });

// A refused account gets a message naming why, and nothing is written: not the switch either, which
// would log the account stored before on.
TEST(AutoLogonRefusals, everyValueIsCheckedBeforeAnythingIsWritten)
{
    // What is typed, paired with a part of the message it must produce. The padded "  root " is
    // refused as 'root', so trimming comes before the check, and three blanks count as no name.
    // Thirty-three letters are one byte over the limit of 32.
    const std::pair<QString, const char*> cases[] = {
        {QStringLiteral("root"), "'root'"},
        {QStringLiteral("  root "), "'root'"},
        {QStringLiteral("ki") + QChar(0) + QStringLiteral("m"), "control character"},
        {QStringLiteral("ki\x1bm"), "control character"},
        {QString(33, QLatin1Char('k')), "longer than the 32 bytes"},
        // Seventeen Cyrillic letters are 34 bytes.
        {QString(17, QChar(0x0436)), "longer than the 32 bytes"},
        {QStringLiteral("   "), "Please enter the Username"},
    };
    for (const auto& [typed, why] : cases) {
        // A new prefix for each case, so nothing that one case stores can decide the outcome of
        // the next.
        testsupport::TempPrefix prefix;
        const fs::path root = prefix.path() / "host-root";
        writeFile(root / "etc/lightdm/lightdm.conf", "[Seat:*]\nautologin-user=\n");
        // Starts with the switch off and "old" stored. Had OK set the switch before checking the
        // name, AutoAdminLogon would read "1" at the end.
        ASSERT_TRUE(platform::WinlogonStore::apply({false, "old", "HQ"}).ok());
        // Forgets the previous case's prompt; otherwise lastPrompt() could still hold it and hide
        // that this case showed none.
        platform::ui::MessageBoxQt::reset();
        frmAutoLogon window;
        window.show();
        const auto before = dialogtest::filesUnder(prefix.path());
        child<QCheckBox>(window, "chkAutomaticLogon")->setChecked(true);
        child<QLineEdit>(window, "txtUsername")->setText(typed);
        // The answer has to be set before the click, since the message is shown and answered while
        // the click is being handled.
        platform::ui::MessageBoxQt::setNextAnswer(platform::MessageBox::Ok);
        click(child<QWidget>(window, "cmdOk"));
        ASSERT_TRUE(platform::ui::MessageBoxQt::lastPrompt().has_value()) << why;
        EXPECT_TRUE(platform::ui::MessageBoxQt::lastPrompt()->text.contains(QString::fromLatin1(why)))
            << platform::ui::MessageBoxQt::lastPrompt()->text.toStdString();
        // A refusal leaves the window open, so the user can correct the entry; a successful OK
        // hides it.
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(dialogtest::filesUnder(prefix.path()) == before) << why;
        EXPECT_EQ(winlogon("AutoAdminLogon"), "0");
    }
}

TEST(AutoLogonOverridden, theWindowNamesTheFileThatOverridesTheSettingAndWritesNothing)
{
    testsupport::TempPrefix prefix;
    const fs::path root = prefix.path() / "host-root";
    // LightDM reads this folder in name order and a later file wins. The program's own file there
    // is zz-korvale-autologin.conf, and "zzz-" sorts after "zz-", so whatever the program wrote
    // would be overruled by this file.
    writeFile(root / "etc/lightdm/lightdm.conf.d/zzz-site.conf", "[Seat:*]\nautologin-user=site\n");
    platform::ui::MessageBoxQt::reset();
    frmAutoLogon window;
    window.show();
    const auto before = dialogtest::filesUnder(prefix.path());
    child<QLineEdit>(window, "txtUsername")->setText(QStringLiteral("kim"));
    platform::ui::MessageBoxQt::setNextAnswer(platform::MessageBox::Ok);
    click(child<QWidget>(window, "cmdOk"));
    ASSERT_TRUE(platform::ui::MessageBoxQt::lastPrompt().has_value());
    EXPECT_TRUE(platform::ui::MessageBoxQt::lastPrompt()->text.contains(
        QString::fromStdString((root / "etc/lightdm/lightdm.conf.d/zzz-site.conf").string())));
    EXPECT_TRUE(dialogtest::filesUnder(prefix.path()) == before);
    // The user reported is the one in the site's file, so the registry layer shows what the
    // manager will do and not the name typed here.
    EXPECT_EQ(winlogon("DefaultUserName"), "site");
}

TEST(AutoLogonWithoutManager, theWindowSaysNoDisplayManagerWasFoundAndOkChangesNothing)
{
    testsupport::TempPrefix prefix;
    // Storing succeeds without any manager in the prefix, and the name stored here is the one the
    // window shows below.
    ASSERT_TRUE(platform::WinlogonStore::apply({false, "kiosk", "HQ"}).ok());
    frmAutoLogon window;
    window.show();
    const auto before = dialogtest::filesUnder(prefix.path());
    EXPECT_EQ(
        child<QLabel>(window, "Label1")->text(),
        QStringLiteral("No supported display manager (LightDM, GDM, SDDM) was found, so automatic logon cannot be "
                       "set on this computer and nothing is changed."));
    // The label's text depends on what was found, so the accessible name has to follow it, or a
    // screen reader would speak something other than what is shown.
    EXPECT_EQ(child<QLabel>(window, "Label1")->accessibleName(), child<QLabel>(window, "Label1")->text());
    EXPECT_FALSE(child<QCheckBox>(window, "chkAutomaticLogon")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(window, "chkAutomaticLogon")->isChecked());
    EXPECT_EQ(child<QLineEdit>(window, "txtUsername")->text(), QStringLiteral("kiosk"));
    child<QLineEdit>(window, "txtUsername")->setText(QStringLiteral("kim"));
    click(child<QWidget>(window, "cmdOk"));
    // Unlike a refused name, a missing manager does not hold the window open: OK closes it and the
    // typed "kim" is dropped.
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(dialogtest::filesUnder(prefix.path()) == before);
}

TEST(AutoLogonWithoutManager, okRemovesAPasswordFoundInClearAndKeepsEverythingElse)
{
    testsupport::TempPrefix prefix;
    // As copied from a Windows machine, or written by hand.
    const fs::path hive = platform::Registry::hiveFile(platform::RootKey::LocalMachine);
    // Written straight into the hive file, before the window is built, so the password gets there
    // without passing through the program's own writing code.
    writeFile(hive, "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon]\n"
                    "\"AutoAdminLogon\"=\"1\"\n\"DefaultUserName\"=\"kiosk\"\n\"DefaultPassword\"=\"hunter2\"\n"
                    "\"DefaultDomainName\"=\"HQ\"\n");
    frmAutoLogon window;
    window.show();
    // No field is touched first: pressing OK is by itself enough to remove the password.
    click(child<QWidget>(window, "cmdOk"));
    EXPECT_FALSE(window.isVisible());
    const std::string after = readFile(hive);
    EXPECT_EQ(after.find("hunter2"), std::string::npos) << after;
    // The name is searched for as well as the text, so the value has to be deleted and not just
    // emptied.
    EXPECT_EQ(after.find("DefaultPassword"), std::string::npos) << after;
    EXPECT_EQ(winlogon("DefaultUserName"), "kiosk");
    EXPECT_EQ(winlogon("DefaultDomainName"), "HQ");
}

// Anyone can lock the display manager's folder: OK says the file is busy instead of freezing, keeps
// the window open and writes nothing.
TEST(AutoLogonBusy, aFolderLockedByAnotherProgramIsReportedAndNothingIsWritten)
{
    testsupport::TempPrefix prefix;
    const fs::path root = prefix.path() / "host-root";
    writeFile(root / "etc/lightdm/lightdm.conf", "[Seat:*]\n");
    // The folder has to exist before it can be locked.
    fs::create_directories(root / "etc/lightdm/lightdm.conf.d");
    platform::ui::MessageBoxQt::reset();
    frmAutoLogon window;
    window.show();
    child<QCheckBox>(window, "chkAutomaticLogon")->setChecked(true);
    child<QLineEdit>(window, "txtUsername")->setText(QStringLiteral("kim"));
    const auto before = dialogtest::filesUnder(prefix.path());
    // Held until the end of the test, so the click below meets the lock. The snapshot was taken
    // before it, and the later comparison runs while it is still held.
    const testsupport::HeldLock lock(root / "etc/lightdm/lightdm.conf.d");
    // Fatal, because without the lock OK could simply succeed and the checks below would say
    // nothing about a busy folder.
    ASSERT_TRUE(lock.held());
    platform::ui::MessageBoxQt::setNextAnswer(platform::MessageBox::Ok);
    click(child<QWidget>(window, "cmdOk"));
    ASSERT_TRUE(platform::ui::MessageBoxQt::lastPrompt().has_value());
    // The message names the file that was to be written, although the lock is on the folder around
    // it.
    EXPECT_EQ(
        platform::ui::MessageBoxQt::lastPrompt()->text,
        QStringLiteral("Automatic logon was not changed: %1 is being changed by another program. Please try "
                       "again later.")
            .arg(QString::fromStdString((root / "etc/lightdm/lightdm.conf.d/zz-korvale-autologin.conf").string())));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(dialogtest::filesUnder(prefix.path()) == before);
    EXPECT_EQ(winlogon("AutoAdminLogon"), "0");
}

TEST(AutoLogonEmpty, noValuesGiveAnUntickedBoxWithEmptyGreyedFieldsAndTheReminderFollowsItsBox)
{
    testsupport::TempPrefix prefix;
    frmAutoLogon window;
    using platform::ui::SystemColors;
    // Taken from SystemColors instead of fixed values, so the check follows whatever colours the
    // program uses.
    const QColor buttonFace = SystemColors::toQColor(SystemColors::sysColor(SystemColors::ButtonFace));
    const QColor grayText = SystemColors::toQColor(SystemColors::sysColor(SystemColors::GrayText));
    EXPECT_FALSE(child<QCheckBox>(window, "chkAutomaticLogon")->isChecked());
    for (QLineEdit* box : {child<QLineEdit>(window, "txtUsername"), child<QLineEdit>(window, "txtPassword"),
                           child<QLineEdit>(window, "txtDomain")}) {
        EXPECT_TRUE(box->text().isEmpty());
        EXPECT_FALSE(box->isEnabled());
        // Greyed as a disabled box is, not white with normal text.
        EXPECT_EQ(box->palette().color(QPalette::Disabled, QPalette::Base), buttonFace);
        EXPECT_EQ(box->palette().color(QPalette::Disabled, QPalette::Text), grayText);
    }
    child<QLineEdit>(window, "txtPassword")->setText(QStringLiteral("abc"));
    // One asterisk for each character, whatever masking character the style would otherwise
    // choose.
    EXPECT_EQ(child<QLineEdit>(window, "txtPassword")->displayText(), QStringLiteral("***"));
    EXPECT_FALSE(child<QCheckBox>(window, "chkShowAgain")->isChecked());
    child<QCheckBox>(window, "chkShowAgain")->setChecked(true);
    // Nothing is clicked in between: the reminder box stores its state as soon as it changes,
    // without waiting for OK.
    EXPECT_EQ(foundation::modReg2Ini::GetLong(foundation::bkUtilLib::HKEY_LOCAL_MACHINE, kLogonAide, "NoReminder", 0),
              1);
    // Never shown, so the stored setting must already be loaded when the window is constructed.
    frmAutoLogon reopened;
    EXPECT_TRUE(child<QCheckBox>(reopened, "chkShowAgain")->isChecked());
    child<QCheckBox>(reopened, "chkShowAgain")->setChecked(false);
    EXPECT_EQ(foundation::modReg2Ini::GetLong(foundation::bkUtilLib::HKEY_LOCAL_MACHINE, kLogonAide, "NoReminder", 0),
              0);
}

} // namespace
