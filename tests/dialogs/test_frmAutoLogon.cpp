// The automatic-logon window against a display-manager configuration root of the test's own:
// loading shows what the manager will do, OK writes the trimmed fields through the registry layer,
// the close box writes nothing.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include "dialogs/frmAutoLogon.h"
#include "foundation/modReg2Ini.h"
#include "foundation/utillib/bkUtilLib.h"
#include "platform/DisplayManagerBridge.h"
#include "platform/Registry.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/TempPrefix.h"

using korvale::dialogs::frmAutoLogon;

namespace {

namespace fs = std::filesystem;

constexpr const char* kWinlogon = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
constexpr const char* kLogonAide = "SOFTWARE\\Brenmark\\Utils\\LogonAide";

using dialogtest::click;
using dialogtest::readFile;
using dialogtest::writeFile;

std::string winlogon(const char* name)
{
    return modReg2Ini::GetString(bkUtilLib::HKEY_LOCAL_MACHINE, kWinlogon, name, "<none>");
}

struct ManagerCase {
    const char* name;
    const char* file;     // relative to the configuration root; nullptr: no display manager
    const char* existing; // logs "old" on automatically
};

class AutoLogon : public testing::TestWithParam<ManagerCase> {
protected:
    void SetUp() override
    {
        root = prefix.path() / "host-root";
        const ManagerCase& row = GetParam();
        if (row.file) {
            writeFile(root / row.file, row.existing);
        } else {
            modReg2Ini::SetString(bkUtilLib::HKEY_LOCAL_MACHINE, kWinlogon, "AutoAdminLogon", "1", "");
            modReg2Ini::SetString(bkUtilLib::HKEY_LOCAL_MACHINE, kWinlogon, "DefaultUserName", "old", "");
        }
        modReg2Ini::SetString(bkUtilLib::HKEY_LOCAL_MACHINE, kWinlogon, "DefaultDomainName", "HQ", "");
    }

    std::unique_ptr<frmAutoLogon> open()
    {
        auto window = std::make_unique<frmAutoLogon>();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    // Every file of the prefix and of the configuration root, with its content.
    std::map<fs::path, std::string> snapshot() const
    {
        std::map<fs::path, std::string> files;
        for (const fs::path& folder : {prefix.path()})
            for (const auto& entry : fs::recursive_directory_iterator(folder))
                if (entry.is_regular_file() && entry.path().extension() != ".lock")
                    files[entry.path()] = readFile(entry.path());
        return files;
    }

    testsupport::TempPrefix prefix;
    fs::path root;
};

TEST_P(AutoLogon, loadsWhatTheManagerDoesAndOkWritesTheTrimmedFieldsWithoutThePassword)
{
    auto window = open();
    EXPECT_TRUE(window->chkAutomaticLogon->isChecked());
    EXPECT_TRUE(window->txtUsername->isEnabled());
    EXPECT_EQ(window->txtUsername->text(), QStringLiteral("old"));
    EXPECT_EQ(window->txtDomain->text(), QStringLiteral("HQ"));
    EXPECT_TRUE(window->txtPassword->text().isEmpty());
    EXPECT_EQ(window->txtPassword->echoMode(), QLineEdit::Password);

    window->txtUsername->setText(QStringLiteral("  kim "));
    window->txtPassword->setText(QStringLiteral(" hunter2 "));
    window->txtDomain->setText(QStringLiteral(" LAB "));
    click(window->cmdOk);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(winlogon("AutoAdminLogon"), "1");
    EXPECT_EQ(winlogon("DefaultUserName"), "kim");
    EXPECT_EQ(winlogon("DefaultDomainName"), "LAB");
    EXPECT_EQ(winlogon("DefaultPassword"), "<none>");
    for (const auto& [file, text] : snapshot())
        EXPECT_EQ(text.find("hunter2"), std::string::npos) << file;
    if (GetParam().file) {
        EXPECT_EQ(platform::DisplayManagerBridge::read()->user, "kim");
    }

    // Unticked: off, with the account still written from the disabled fields.
    auto again = open();
    again->chkAutomaticLogon->setChecked(false);
    EXPECT_FALSE(again->txtUsername->isEnabled());
    EXPECT_FALSE(again->txtDomain->isEnabled());
    again->txtUsername->setText(QStringLiteral(" lee "));
    click(again->cmdOk);
    EXPECT_EQ(winlogon("AutoAdminLogon"), "0");
    EXPECT_EQ(winlogon("DefaultUserName"), "lee");
    EXPECT_EQ(modReg2Ini::GetLong(bkUtilLib::HKEY_LOCAL_MACHINE, kWinlogon, "AutoAdminLogon", 0), 0);
}

TEST_P(AutoLogon, theCloseBoxWritesNothing)
{
    auto window = open();
    const auto before = snapshot();
    window->chkAutomaticLogon->setChecked(false);
    window->txtUsername->setText(QStringLiteral("kim"));
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AutoLogon,
    testing::Values(ManagerCase{"lightdm", "etc/lightdm/lightdm.conf", "[Seat:*]\nautologin-user=old\n"},
                    ManagerCase{"gdm", "etc/gdm3/daemon.conf",
                                "[daemon]\nAutomaticLoginEnable=true\nAutomaticLogin=old\n"},
                    ManagerCase{"sddm", "etc/sddm.conf", "[Autologin]\nUser=old\n"},
                    ManagerCase{"none", nullptr, nullptr}),
    [](const testing::TestParamInfo<ManagerCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(AutoLogonEmpty, noValuesGiveAnUntickedBoxWithEmptyGreyedFieldsAndTheReminderFollowsItsBox)
{
    testsupport::TempPrefix prefix;
    frmAutoLogon window;
    EXPECT_FALSE(window.chkAutomaticLogon->isChecked());
    for (QLineEdit* box : {window.txtUsername, window.txtPassword, window.txtDomain}) {
        EXPECT_TRUE(box->text().isEmpty());
        EXPECT_FALSE(box->isEnabled());
    }
    EXPECT_FALSE(window.chkShowAgain->isChecked());
    window.chkShowAgain->setChecked(true);
    EXPECT_EQ(modReg2Ini::GetLong(bkUtilLib::HKEY_LOCAL_MACHINE, kLogonAide, "NoReminder", 0), 1);
    frmAutoLogon reopened;
    EXPECT_TRUE(reopened.chkShowAgain->isChecked());
    reopened.chkShowAgain->setChecked(false);
    EXPECT_EQ(modReg2Ini::GetLong(bkUtilLib::HKEY_LOCAL_MACHINE, kLogonAide, "NoReminder", 0), 0);
}

} // namespace
