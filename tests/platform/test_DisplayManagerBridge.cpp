// The automatic-logon values of the registry carried to the display manager, on a configuration
// root of the test's own: what each manager's files say is what the registry reads, and a write
// changes the manager's file whole or not at all.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/DisplayManagerBridge.h"
#include "platform/Registry.h"
#include "tests/support/TempPrefix.h"

using platform::DisplayManagerBridge;
using platform::Registry;
using platform::RootKey;

namespace {

namespace fs = std::filesystem;

constexpr const char* kWinlogon = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string readText(const char* name)
{
    return Registry::readString(RootKey::LocalMachine, kWinlogon, name).value_or("<none>");
}

struct ManagerCase {
    const char* name;
    DisplayManagerBridge::Manager manager;
    const char* file;     // relative to the root
    const char* existing; // the distribution's configuration, with automatic logon of "old"
    const char* ownFile;  // where a write lands
};

class Bridge : public testing::TestWithParam<ManagerCase> {
protected:
    void SetUp() override
    {
        root = prefix.path() / "host-root";
        fs::create_directories(root / "etc");
    }
    testsupport::TempPrefix prefix;
    fs::path root;
};

TEST_P(Bridge, readsTheManagersLogonAndWritesItsOwnFileKeepingThePasswordNowhere)
{
    const ManagerCase& row = GetParam();
    writeFile(root / row.file, row.existing);
    ASSERT_EQ(DisplayManagerBridge::detect(), row.manager);
    EXPECT_EQ(readText("AutoAdminLogon"), "1");
    EXPECT_EQ(readText("DefaultUserName"), "old");
    EXPECT_EQ(Registry::readDword(RootKey::LocalMachine, kWinlogon, "autoadminlogon"), 1u);

    // As the automatic-logon window writes its four values.
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, kWinlogon, "AutoAdminLogon", "1"));
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, kWinlogon, "DefaultUsername", "kim"));
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, kWinlogon, "DefaultPassword", "hunter2"));
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, kWinlogon, "DefaultDomainName", "HQ"));
    EXPECT_EQ(readText("AutoAdminLogon"), "1");
    EXPECT_EQ(readText("DefaultUserName"), "kim");
    EXPECT_EQ(readText("DefaultPassword"), "<none>");
    EXPECT_EQ(readText("DefaultDomainName"), "HQ");
    const std::string own = readFile(root / row.ownFile);
    EXPECT_NE(own.find("kim"), std::string::npos) << own;
    // A file edited in place keeps its other lines.
    if (row.manager != DisplayManagerBridge::Manager::SDDM) {
        EXPECT_NE(own.find("# keep this comment"), std::string::npos) << own;
    }

    // Switched off, the account stays for later; the manager shows its greeter.
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, kWinlogon, "AutoAdminLogon", "0"));
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, kWinlogon, "DefaultUsername", "kim"));
    EXPECT_EQ(readText("AutoAdminLogon"), "0");
    EXPECT_EQ(Registry::readDword(RootKey::LocalMachine, kWinlogon, "AutoAdminLogon"), 0u);
    EXPECT_EQ(readText("DefaultUserName"), "kim");
    EXPECT_EQ(DisplayManagerBridge::read()->enabled, false);

    // The password is in no file of the prefix or of the configuration root.
    for (const fs::path& folder : {prefix.path(), root})
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file()) {
                EXPECT_EQ(readFile(entry.path()).find("hunter2"), std::string::npos) << entry.path();
            }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Bridge,
    testing::Values(ManagerCase{"lightdm", DisplayManagerBridge::Manager::LightDM, "etc/lightdm/lightdm.conf",
                                "# keep this comment\n[Seat:*]\ngreeter-session=x\nautologin-user=old\n",
                                "etc/lightdm/lightdm.conf"},
                    ManagerCase{"gdm", DisplayManagerBridge::Manager::GDM, "etc/gdm3/daemon.conf",
                                "# keep this comment\n[daemon]\nAutomaticLoginEnable = true\nAutomaticLogin = old\n"
                                "[security]\nDisallowTCP=true\n",
                                "etc/gdm3/daemon.conf"},
                    ManagerCase{"sddm", DisplayManagerBridge::Manager::SDDM, "etc/sddm.conf.d/kde_settings.conf",
                                "[Autologin]\nSession=plasma\nUser=old\n",
                                "etc/sddm.conf.d/zz-korvale-autologin.conf"}),
    [](const testing::TestParamInfo<ManagerCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(BridgeWithoutManager, keepsTheValuesInTheHiveAndReadsTheTextSwitchAsANumber)
{
    testsupport::TempPrefix prefix;
    ASSERT_EQ(DisplayManagerBridge::detect(), DisplayManagerBridge::Manager::None);
    EXPECT_FALSE(DisplayManagerBridge::read().has_value());
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, kWinlogon, "AutoAdminLogon", "1"));
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, kWinlogon, "DefaultUsername", "kim"));
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, kWinlogon, "DefaultPassword", "hunter2"));
    EXPECT_EQ(Registry::readDword(RootKey::LocalMachine, kWinlogon, "AutoAdminLogon"), 1u);
    EXPECT_EQ(readText("DefaultUserName"), "kim");
    EXPECT_EQ(readText("DefaultPassword"), "<none>");
    EXPECT_EQ(readFile(Registry::hiveFile(RootKey::LocalMachine)).find("hunter2"), std::string::npos);
    // Other values of other keys are not touched by the bridge.
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, "SOFTWARE\\Other", "DefaultPassword", "kept"));
    EXPECT_EQ(Registry::readString(RootKey::LocalMachine, "SOFTWARE\\Other", "DefaultPassword"), "kept");
}

TEST(BridgeRefusals, rootIsNeverLoggedOnByLightDmOrGdmAndNothingIsWritten)
{
    testsupport::TempPrefix prefix;
    const fs::path root = prefix.path() / "host-root";
    writeFile(root / "etc/gdm3/daemon.conf", "[daemon]\n");
    EXPECT_FALSE(DisplayManagerBridge::write({true, "root"}));
    EXPECT_EQ(readFile(root / "etc/gdm3/daemon.conf"), "[daemon]\n");
    EXPECT_FALSE(DisplayManagerBridge::write({true, "a\nb"}));
}

// Run in a child that cannot write the configuration root (root's rights dropped to nobody).
TEST(BridgeRefusals, anUnwritableConfigurationRootLeavesEveryFileAsItWasAndReadsTheTruth)
{
    testsupport::TempPrefix prefix;
    const fs::path root = prefix.path() / "host-root";
    for (const char* file : {"etc/lightdm/lightdm.conf", "etc/gdm3/daemon.conf"}) {
        fs::remove_all(root);
        const std::string original = file[4] == 'l' ? "[Seat:*]\nautologin-user=old\n"
                                                    : "[daemon]\nAutomaticLoginEnable=true\nAutomaticLogin=old\n";
        writeFile(root / file, original);
        if (file[4] == 'l')
            fs::create_directories(root / "etc/lightdm/lightdm.conf.d");
        // Readable and searchable by everyone, writable by no one but root.
        for (fs::path p = root / file; p != prefix.path().parent_path(); p = p.parent_path())
            fs::permissions(
                p, fs::perms::others_read | fs::perms::others_exec | fs::perms::group_read | fs::perms::group_exec,
                fs::perm_options::add);
        for (const auto& entry : fs::recursive_directory_iterator(root))
            fs::permissions(entry.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
        fs::permissions(root, fs::perms::owner_write, fs::perm_options::remove);

        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                _exit(2);
            const bool wrote = Registry::writeString(RootKey::LocalMachine, kWinlogon, "DefaultUsername", "kim");
            const auto logon = DisplayManagerBridge::read();
            _exit(!wrote && logon && logon->enabled && logon->user == "old" ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << file;
        EXPECT_EQ(readFile(root / file), original) << file;
        EXPECT_FALSE(fs::exists(root / "etc/lightdm/lightdm.conf.d/zz-korvale-autologin.conf"));
        for (const auto& entry : fs::recursive_directory_iterator(root))
            fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
        fs::permissions(root, fs::perms::owner_write, fs::perm_options::add);
    }
}

} // namespace
