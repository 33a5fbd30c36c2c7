// The automatic-logon values of the registry carried to the display manager, on a configuration
// root of the test's own: what each manager's files say is what the registry reads, and a write
// changes the manager's file whole or not at all, read as the manager reads it.
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/DisplayManagerBridge.h"
#include "platform/Registry.h"
#include "platform/WinlogonStore.h"
#include "tests/support/HeldLock.h"
#include "tests/support/TempPrefix.h"
#include "tests/support/TestFiles.h"

using namespace korvale;

using platform::DisplayManagerBridge;
using platform::Registry;
using platform::RootKey;
using platform::WinlogonStore;
using Failure = DisplayManagerBridge::Failure;
using Manager = DisplayManagerBridge::Manager;

namespace {

using testsupport::readFile;
using testsupport::writeFile;

namespace fs = std::filesystem;

constexpr const char* kWinlogon = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";

std::string readText(const char* name)
{
    return Registry::readString(RootKey::LocalMachine, kWinlogon, name).value_or("<none>");
}

// One row for each display manager. For LightDM and GDM, file and ownFile are the same path, so a
// write edits the planted text in place. For SDDM they differ, so the planted file stays beside
// the one the bridge writes.
struct ManagerCase {
    const char* name;
    DisplayManagerBridge::Manager manager;
    const char* file;     // relative to the root
    const char* existing; // the distribution's configuration, with automatic logon of "old"
    const char* ownFile;  // where a write lands
};

// Each test gets a new prefix with a configuration root inside it, so one manager's files cannot
// be detected while another's row runs.
class Bridge : public testing::TestWithParam<ManagerCase> {
protected:
    void SetUp() override
    {
        // The root has to be "host-root" below the prefix, because the tests plant their files
        // there and expect the bridge to find them without being told the path.
        root = prefix.path() / "host-root";
        fs::create_directories(root / "etc");
    }
    testsupport::TempPrefix prefix;
    fs::path root;
};

TEST_P(Bridge, readsTheManagersLogonAndWritesItsOwnFileKeepingThePasswordNowhere)
{
    // The row is planted, read through the registry, changed through the registry and read again.
    // Each check after a write therefore covers both directions of the mapping.
    const ManagerCase& row = GetParam();
    writeFile(root / row.file, row.existing);
    // No default-display-manager file is planted here, so the manager has to be recognised from
    // its configuration file alone. Without a detected manager the later expectations mean
    // nothing, hence ASSERT.
    ASSERT_EQ(DisplayManagerBridge::detect(), row.manager);
    EXPECT_EQ(readText("AutoAdminLogon"), "1");
    EXPECT_EQ(readText("DefaultUserName"), "old");
    // The lower-case name must reach the same value, and the text "1" must also be readable as the
    // number 1.
    EXPECT_EQ(Registry::readDword(RootKey::LocalMachine, kWinlogon, "autoadminlogon"), 1u);

    // As the automatic-logon window writes its four values.
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, kWinlogon, "AutoAdminLogon", "1"));
    // Written as "DefaultUsername" but read below as "DefaultUserName": value names match without
    // regard to case, so both spellings must reach one account.
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, kWinlogon, "DefaultUsername", "kim"));
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, kWinlogon, "DefaultPassword", "hunter2"));
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, kWinlogon, "DefaultDomainName", "HQ"));
    EXPECT_EQ(readText("AutoAdminLogon"), "1");
    EXPECT_EQ(readText("DefaultUserName"), "kim");
    // The password write above reported success, yet nothing can be read back. A caller that
    // writes all four values in a row is not stopped by the one that is dropped.
    EXPECT_EQ(readText("DefaultPassword"), "<none>");
    // The domain is kept and read back unchanged, in contrast to the password.
    EXPECT_EQ(readText("DefaultDomainName"), "HQ");
    const std::string own = readFile(root / row.ownFile);
    EXPECT_NE(own.find("kim"), std::string::npos) << own;
    // A file edited in place keeps its other lines.
    if (row.manager != DisplayManagerBridge::Manager::SDDM) {
        EXPECT_NE(own.find("# keep this comment"), std::string::npos) << own;
    }

    // Switched off, the account stays for later; the manager shows its greeter.
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, kWinlogon, "AutoAdminLogon", "0"));
    // The account is written after the switch on purpose: storing a name must not turn automatic
    // logon back on, which the next line checks.
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, kWinlogon, "DefaultUsername", "kim"));
    EXPECT_EQ(readText("AutoAdminLogon"), "0");
    EXPECT_EQ(Registry::readDword(RootKey::LocalMachine, kWinlogon, "AutoAdminLogon"), 0u);
    EXPECT_EQ(readText("DefaultUserName"), "kim");
    // Asks the bridge directly, so that an "off" held only by the registry hive while the
    // manager's file still says "on" would fail here.
    EXPECT_EQ(DisplayManagerBridge::read()->enabled, false);

    // The password is in no file of the prefix or of the configuration root.
    for (const fs::path& folder : {prefix.path(), root})
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file()) {
                // The root lies below the prefix, so its files are visited twice, which costs only
                // time. The walk also takes in any registry files kept under the prefix, not just
                // the manager's own.
                EXPECT_EQ(readFile(entry.path()).find("hunter2"), std::string::npos) << entry.path();
            }
}

// The last argument turns the row's name into the test's suffix, such as "lightdm". GoogleTest
// requires these suffixes to be unique and made of letters, digits and underscores, so a new row
// needs a name of that form.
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

// With no manager configuration planted, the registry hive is the only store left. The switch must
// then read as off whatever the hive holds, while the account name can still be stored there.
TEST(BridgeWithoutManager, nothingIsSwitchedOnAndTheStatusNeverClaimsItOnlyTheAccountIsKept)
{
    testsupport::TempPrefix prefix;
    ASSERT_EQ(DisplayManagerBridge::detect(), Manager::None);
    EXPECT_FALSE(DisplayManagerBridge::read().has_value());
    // As an earlier Korvale left the hive: switched on, for an account nothing will log on.
    writeFile(Registry::hiveFile(RootKey::LocalMachine),
              "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon]\n"
              "\"AutoAdminLogon\"=\"1\"\n\"DefaultUserName\"=\"kiosk\"\n");
    // The hive planted above says "1", but no manager would act on it, so the answer must be "0".
    EXPECT_EQ(readText("AutoAdminLogon"), "0");
    // The same key spelled in lower case, with forward slashes and a slash at the end. If the
    // bridge matched only the usual spelling, the stale "1" would show through here.
    EXPECT_EQ(Registry::readDword(RootKey::LocalMachine, "software/microsoft/windows nt/currentversion/winlogon\\",
                                  "AutoAdminLogon"),
              0u);
    // Switching on must fail openly rather than be stored, and the store's own entry point must
    // give the reason, NoManager.
    EXPECT_FALSE(Registry::writeString(RootKey::LocalMachine, kWinlogon, "AutoAdminLogon", "1"));
    EXPECT_EQ(WinlogonStore::apply({true, "kim", ""}).failure, Failure::NoManager);
    EXPECT_EQ(readText("AutoAdminLogon"), "0");
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, kWinlogon, "DefaultUsername", "kim"));
    // Accepted but not stored, as with a manager present. The hive file itself is searched below,
    // because a failed read alone would not prove that the text was left out.
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, kWinlogon, "DefaultPassword", "hunter2"));
    EXPECT_EQ(readText("DefaultUserName"), "kim");
    EXPECT_EQ(readText("DefaultPassword"), "<none>");
    EXPECT_EQ(readFile(Registry::hiveFile(RootKey::LocalMachine)).find("hunter2"), std::string::npos);
    // Other values of other keys are not touched by the bridge.
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, "SOFTWARE\\Other", "DefaultPassword", "kept"));
    EXPECT_EQ(Registry::readString(RootKey::LocalMachine, "SOFTWARE\\Other", "DefaultPassword"), "kept");
}

// Each row gives the bytes of the file and the manager they must select. For " /usr/bin/sddm
// \n/usr/sbin/lightdm\n" the spaces are trimmed and the first line wins, giving SDDM. For "
// \r\n\t\n/usr/sbin/gdm3\n..." the two blank lines are skipped, giving GDM. A program that is not
// known, or a file with only blank lines, gives None.
TEST(BridgeDetection, debiansDefaultDisplayManagerFileIsReadByItsFirstLineThatIsNotBlank)
{
    // As Debian's installer writes the file, and as an editor on another system may save it.
    const std::pair<const char*, Manager> cases[] = {
        {"/usr/sbin/lightdm\n", Manager::LightDM},
        {"/usr/sbin/gdm3\r\n", Manager::GDM},
        {" /usr/bin/sddm \n/usr/sbin/lightdm\n", Manager::SDDM},
        {"\n\n/usr/sbin/lightdm\n", Manager::LightDM},
        {" \r\n\t\n/usr/sbin/gdm3\n/usr/bin/sddm\n", Manager::GDM},
        {"\n \n", Manager::None},
        {"/usr/bin/xdm\n", Manager::None},
        {"", Manager::None},
    };
    for (const auto& [bytes, manager] : cases) {
        // A new prefix for every row, so that no file or cached state of the row before can
        // influence detection.
        testsupport::TempPrefix prefix;
        const fs::path root = prefix.path() / "host-root";
        writeFile(root / "etc/X11/default-display-manager", bytes);
        // Every manager's configuration is there: the file alone decides.
        writeFile(root / "etc/lightdm/lightdm.conf", "[Seat:*]\nautologin-user=old\n");
        writeFile(root / "etc/gdm3/daemon.conf", "[daemon]\nAutomaticLoginEnable=true\nAutomaticLogin=old\n");
        writeFile(root / "etc/sddm.conf", "[Autologin]\nUser=old\n");
        // The None rows matter most: once the file exists, an unknown or empty content must not
        // fall back to guessing from the three configurations planted above.
        EXPECT_EQ(DisplayManagerBridge::detect(), manager) << bytes;
        // All three configurations switch automatic logon on, so "0" can only come from having no
        // manager.
        EXPECT_EQ(readText("AutoAdminLogon"), manager == Manager::None ? "0" : "1") << bytes;
    }
}

// A set of files in which several places name an account. user is the one that must win when
// reading. decidingFile is the file a refused write must report, and nullptr marks the rows where
// the write succeeds.
struct EffectiveCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> files; // relative to the root, with their text
    const char* user;                                       // the account the manager logs on
    const char* decidingFile;                               // overrides a write; nullptr: the write holds
};

// A snapshot that maps each regular file to its full text. Comparing two of them finds added,
// removed and changed files in one step; folders are not recorded, so an extra empty folder goes
// unnoticed.
std::map<fs::path, std::string> filesUnder(const fs::path& folder)
{
    std::map<fs::path, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path()] = readFile(entry.path());
    return files;
}

class BridgeEffective : public testing::TestWithParam<EffectiveCase> {};

// The account the manager really logs on, read in its file order and section precedence; a write
// that a later file or a seat's own section would override writes nothing and names that file.
TEST_P(BridgeEffective, readsWhatTheManagerWillDoAndRefusesAWriteThatWouldNotHold)
{
    const EffectiveCase& row = GetParam();
    testsupport::TempPrefix prefix;
    const fs::path root = prefix.path() / "host-root";
    for (const auto& [file, text] : row.files)
        writeFile(root / file, text);
    // Checked first with ASSERT because the next line dereferences the optional.
    ASSERT_TRUE(DisplayManagerBridge::read().has_value());
    EXPECT_EQ(DisplayManagerBridge::read()->user, row.user);

    // Taken after planting and before the write, so any difference later is the write's own doing.
    const auto before = filesUnder(root);
    const DisplayManagerBridge::Result result = DisplayManagerBridge::write({true, "kim"});
    if (row.decidingFile) {
        EXPECT_EQ(result.failure, Failure::Overridden);
        // The reported path must be the file that overrides the write, not the file the write was
        // meant for, so that a user can be pointed to the place to change.
        EXPECT_EQ(result.file, root / row.decidingFile);
        EXPECT_EQ(filesUnder(root), before);
        EXPECT_EQ(DisplayManagerBridge::read()->user, row.user);
    } else {
        EXPECT_TRUE(result.ok()) << result.file;
        // Reading again through the full file order proves that the new account takes effect, not
        // merely that some file now contains it.
        EXPECT_EQ(DisplayManagerBridge::read()->user, "kim");
    }
}

// "zzz-site.conf" sorts after "zz-korvale-autologin.conf" because '-' comes before 'z' in the
// third place, so it is read later and wins. In the seat pattern row, [Seat:seat*] beats the later
// file's [Seat:*], and [Seat:seat1] does not count for the account read. [SeatDefaults] equals
// [Seat:*], so its later line replaces "a" with "old". A commented-out key sets nothing, so the
// package's "pkg" stays until a write.
INSTANTIATE_TEST_SUITE_P(
    Table, BridgeEffective,
    testing::Values(
        // clang-format off
        EffectiveCase{"siteFileSortingAfterOurs",
                      {{"etc/lightdm/lightdm.conf.d/50-distro.conf", "[Seat:*]\nautologin-user=old\n"},
                       {"etc/lightdm/lightdm.conf.d/zzz-site.conf", "[Seat:*]\nautologin-user=site\n"}},
                      "site", "etc/lightdm/lightdm.conf.d/zzz-site.conf"},
        EffectiveCase{"seatSectionOfTheMainFile",
                      {{"etc/lightdm/lightdm.conf", "[Seat:*]\nautologin-user=old\n[Seat:seat0]\nautologin-user=seat\n"}},
                      "seat", "etc/lightdm/lightdm.conf"},
        EffectiveCase{"seatPatternInAnEarlierFile",
                      {{"etc/lightdm/lightdm.conf.d/10-seats.conf", "[Seat:seat*]\nautologin-user=seat\n"},
                       {"etc/lightdm/lightdm.conf", "[Seat:*]\nautologin-user=old\n[Seat:seat1]\nautologin-user=x\n"}},
                      "seat", "etc/lightdm/lightdm.conf.d/10-seats.conf"},
        EffectiveCase{"seatDefaultsIsTheOldNameOfSeatStar",
                      {{"etc/lightdm/lightdm.conf", "[Seat:*]\nautologin-user=a\n[SeatDefaults]\nautologin-user=old\n"}},
                      "old", nullptr},
        EffectiveCase{"packageDefaultsYieldToOurFile",
                      {{"usr/share/lightdm/lightdm.conf.d/01_debian.conf", "[Seat:*]\nautologin-user=pkg\n"},
                       {"etc/lightdm/lightdm.conf", "[Seat:*]\n#autologin-user=\n"}},
                      "pkg", nullptr},
        EffectiveCase{"sddmSiteFileSortingAfterOurs",
                      {{"etc/sddm.conf.d/kde_settings.conf", "[Autologin]\nUser=old\n"},
                       {"etc/sddm.conf.d/zzz-site.conf", "[Autologin]\nUser=site\n"}},
                      "site", "etc/sddm.conf.d/zzz-site.conf"} // clang-format on
        ),
    [](const testing::TestParamInfo<EffectiveCase>& caseInfo) { return std::string(caseInfo.param.name); });

// Runs `body` in a child with a time limit and an address-space limit; true when it exits 0 in time.
bool finishesBounded(const std::function<bool()>& body)
{
    // Work that hangs or eats memory is kept in a child, so the test process survives it and can
    // report the failure.
    const pid_t child = fork();
    if (child == 0) {
        // SIGALRM ends the child after ten seconds by default. That is an end by signal rather
        // than an exit, so the parent's WIFEXITED check turns it into false.
        alarm(10);
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        // The first number in statm is the child's present size in pages, so the body gets 512 MiB
        // on top of what is already mapped. With 10000 pages of 4096 bytes the limit is 40960000 +
        // 536870912 = 577830912 bytes. A fixed limit could already be exceeded by the inherited
        // mappings.
        const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (512u << 20);
        const rlimit space{limit, limit};
        setrlimit(RLIMIT_AS, &space);
        // _exit skips the destructors and exit handlers copied from the test process, which belong
        // to the parent. The exit code is all that comes back, so a body has to return its
        // verdict; a failed EXPECT inside it would not reach the parent.
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    // A failed fork gives -1 and counts as false, as does an end by signal.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Each kind of unreadable file is planted in two places: as LightDM's main file and as the file
// that names the manager. The bridge must answer within the limits of finishesBounded in all six
// combinations.
TEST(BridgeHostileFiles, fifosFoldersAndHugeFilesAreRefusedAtOnce)
{
    // Opening a fifo for reading normally blocks until a writer appears, a folder can be opened
    // but not read as a file, and a 1 GiB file is twice the 512 MiB allowance if it is loaded
    // whole.
    const std::function<void(const fs::path&)> plant[] = {
        [](const fs::path& file) { ASSERT_EQ(mkfifo(file.c_str(), 0644), 0); },
        [](const fs::path& file) { fs::create_directories(file); },
        [](const fs::path& file) {
            // The stream is a temporary that is closed at the end of this statement, so its text
            // is on file before the next line changes the size.
            std::ofstream(file, std::ios::binary) << "[Seat:*]\nautologin-user=old\n";
            fs::resize_file(file, 1ull << 30); // sparse: no disk is used
        },
    };
    for (const char* where : {"etc/lightdm/lightdm.conf", "etc/X11/default-display-manager"})
        for (std::size_t i = 0; i < std::size(plant); ++i) {
            testsupport::TempPrefix prefix;
            const fs::path root = prefix.path() / "host-root";
            fs::create_directories(root / "etc/X11");
            // The drop-in folder exists, so a write would have somewhere to land; the check at the
            // end of the loop shows that it was not used as a way round the unreadable main file.
            fs::create_directories(root / "etc/lightdm/lightdm.conf.d");
            plant[i](root / where);
            const bool mainFile = fs::path(where).filename() == "lightdm.conf";
            EXPECT_TRUE(finishesBounded([mainFile] {
                const DisplayManagerBridge::Result result = DisplayManagerBridge::write({true, "kim"});
                const auto logon = DisplayManagerBridge::read();
                // An unreadable main file still identifies LightDM, so the write fails with
                // CannotRead and read() reports logon as off. An unreadable
                // default-display-manager file leaves no manager at all, so the write gives
                // NoManager and read() gives no value.
                return result.failure == (mainFile ? Failure::CannotRead : Failure::NoManager)
                       && (mainFile ? logon && !logon->enabled : !logon);
            })) << where
                << " " << i;
            EXPECT_FALSE(fs::exists(root / "etc/lightdm/lightdm.conf.d/zz-korvale-autologin.conf")) << where << i;
        }
}

TEST(BridgeHostileFiles, aPlantedLockLinkCreatesNothingAndNoLockOrTemporaryFileIsLeftBehind)
{
    // Each pair holds the file a write lands in and the file whose presence makes the manager
    // detectable. They are the same for GDM only.
    const std::pair<const char*, const char*> managers[] = {
        {"etc/lightdm/lightdm.conf.d/zz-korvale-autologin.conf", "etc/lightdm/lightdm.conf"},
        {"etc/gdm3/daemon.conf", "etc/gdm3/daemon.conf"},
        {"etc/sddm.conf.d/zz-korvale-autologin.conf", "etc/sddm.conf.d/kde_settings.conf"},
    };
    for (const auto& [written, present] : managers) {
        testsupport::TempPrefix prefix;
        const fs::path root = prefix.path() / "host-root";
        writeFile(root / present, "# the distribution's\n");
        fs::create_directories((root / written).parent_path());
        const fs::path outside = prefix.path() / "outside";
        // The link dangles: opening it for creation and following it would make "outside" appear,
        // which is checked after both writes.
        fs::create_symlink(outside, root / (std::string(written) + ".lock"));
        // What a writer killed before its rename left.
        const fs::path file = root / written;
        // For LightDM this is ".zz-korvale-autologin.conf.korvale-1-2-3", beside the file it was
        // meant to replace. The next write has to clear it away, or the search for ".korvale-"
        // below finds it.
        writeFile(file.parent_path() / ("." + file.filename().string() + ".korvale-1-2-3"), "half");
        ASSERT_TRUE(DisplayManagerBridge::write({true, "kim"}).ok()) << written;
        // Switching off goes through the same steps and needs no account, so the leftovers are
        // checked after both kinds of write.
        ASSERT_TRUE(DisplayManagerBridge::write({false, ""}).ok()) << written;
        // symlink_status does not follow links, so even a dangling link at this path would count
        // as existing.
        EXPECT_FALSE(fs::exists(fs::symlink_status(outside))) << written;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            // The planted link may stay, but a real file ending in ".lock" would be one that the
            // bridge left behind.
            EXPECT_FALSE(entry.path().extension() == ".lock" && !entry.is_symlink()) << entry.path();
            EXPECT_EQ(entry.path().filename().string().find(".korvale-"), std::string::npos) << entry.path();
        }
    }
}

// Anyone who can read /etc can lock a manager's folder and keep it locked: a write waits a moment,
// then reports the file busy and changes nothing.
TEST(BridgeLocks, aFolderLockedByAnotherProgramIsReportedBusySoonAndNothingChanges)
{
    const std::pair<const char*, const char*> managers[] = {
        {"etc/lightdm/lightdm.conf.d/zz-korvale-autologin.conf", "etc/lightdm/lightdm.conf"},
        {"etc/gdm3/daemon.conf", "etc/gdm3/daemon.conf"},
        {"etc/sddm.conf.d/zz-korvale-autologin.conf", "etc/sddm.conf.d/kde_settings.conf"},
    };
    for (const auto& [written, present] : managers) {
        testsupport::TempPrefix prefix;
        const fs::path root = prefix.path() / "host-root";
        const fs::path file = root / written;
        writeFile(root / present, "# the distribution's\n");
        fs::create_directories(file.parent_path());
        // The folder is created before this snapshot and locked after it, so only the refused
        // write could make a difference.
        const auto before = filesUnder(root);
        // The test process holds the lock while the write runs in a child, so the two really
        // compete as separate processes.
        const testsupport::HeldLock lock(file.parent_path());
        ASSERT_TRUE(lock.held()) << written;
        // A write that waited for the lock without limit would be ended by the ten-second alarm
        // and fail here. A pass therefore means it gave up by itself and named the file it wanted
        // to write.
        EXPECT_TRUE(finishesBounded([file] {
            const DisplayManagerBridge::Result result = DisplayManagerBridge::write({true, "kim"});
            return result.failure == Failure::Busy && result.file == file;
        })) << written;
        EXPECT_EQ(filesUnder(root), before) << written;
    }
}

// A root copied from a real system keeps its links: each is resolved inside the root, so no write
// reaches the real /etc; our own file is never written through a link.
TEST(BridgeLinks, absoluteTargetsStayInsideTheRootAndOurOwnFileReplacesALinkInItsPlace)
{
    testsupport::TempPrefix prefix;
    const fs::path root = prefix.path() / "host-root";
    // Joining root with an absolute path would discard root: root / "/tmp/x" is just "/tmp/x".
    // relative_path drops the leading slash first, which gives root / "tmp/x", the place where a
    // link to "/tmp/x" must lead.
    const auto inRoot = [&](const fs::path& absolute) { return root / absolute.relative_path(); };

    // The main file is a link to an absolute path, which the real system has too.
    const fs::path mainTarget = prefix.path() / "real/lightdm.conf";
    for (const fs::path& copy : {mainTarget, inRoot(mainTarget)})
        writeFile(copy, "[Seat:*]\nautologin-user=old\n");
    fs::create_directories(root / "etc/lightdm");
    fs::create_symlink(mainTarget, root / "etc/lightdm/lightdm.conf");
    ASSERT_TRUE(DisplayManagerBridge::write({true, "kim"}).ok());
    EXPECT_EQ(readFile(inRoot(mainTarget)), "[Seat:*]\nautologin-user=kim\n");
    EXPECT_EQ(readFile(mainTarget), "[Seat:*]\nautologin-user=old\n");
    // The edit must reach the target and leave the link itself in place.
    EXPECT_TRUE(fs::is_symlink(root / "etc/lightdm/lightdm.conf"));

    // The folder our own file goes to is a link to an absolute path, which the real system has too.
    fs::remove_all(root);
    // This folder lies outside the root, so clearing the root between the parts does not remove
    // it.
    const fs::path folderTarget = prefix.path() / "real/sddm.conf.d";
    for (const fs::path& copy : {folderTarget, inRoot(folderTarget)})
        writeFile(copy / "kde_settings.conf", "[Autologin]\nUser=old\n");
    fs::create_directories(root / "etc");
    fs::create_symlink(folderTarget, root / "etc/sddm.conf.d");
    ASSERT_TRUE(DisplayManagerBridge::write({true, "kim"}).ok());
    EXPECT_EQ(readFile(inRoot(folderTarget) / "zz-korvale-autologin.conf"), "[Autologin]\nUser=kim\n");
    // Looks at the entry itself without following links, so nothing of any type may have been
    // created in the outside folder.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folderTarget / "zz-korvale-autologin.conf")));

    // A link in the place of our own file is replaced, not followed.
    fs::remove_all(root);
    const fs::path own = root / "etc/lightdm/lightdm.conf.d/zz-korvale-autologin.conf";
    // There is no autologin-user line to edit here, so the write is expected to land in the
    // bridge's own file, whose place is taken by a link.
    writeFile(root / "etc/lightdm/lightdm.conf", "[Seat:*]\n");
    writeFile(root / "etc/lightdm/victim", "keep\n");
    fs::create_directories(own.parent_path());
    // A relative target is resolved from the folder of the link, so "../victim" means
    // etc/lightdm/victim. Following the link would overwrite "keep".
    fs::create_symlink("../victim", own);
    ASSERT_TRUE(DisplayManagerBridge::write({true, "kim"}).ok());
    // symlink_status reports the entry itself, so a link that still pointed to a regular file
    // would not pass.
    EXPECT_EQ(fs::symlink_status(own).type(), fs::file_type::regular);
    EXPECT_EQ(readFile(own), "[Seat:*]\nautologin-user=kim\n");
    EXPECT_EQ(readFile(root / "etc/lightdm/victim"), "keep\n");
    EXPECT_EQ(DisplayManagerBridge::read()->user, "kim");
}

TEST(BridgeEdits, theEditedLineKeepsItsEndAndACommentedHeaderIsTheSameSectionAndALinkStaysALink)
{
    // The whole file before and after switching on for "kim". Comparing every byte catches a lost
    // "\r", a second section added beside the commented header, and any change to neighbouring
    // lines.
    struct EditCase {
        const char* name;
        const char* file;
        const char* before;
        const char* after;
    };
    const EditCase cases[] = {
        {"crlf", "etc/lightdm/lightdm.conf", "[Seat:*]\r\ngreeter-session=x\r\nautologin-user=old\r\n",
         "[Seat:*]\r\ngreeter-session=x\r\nautologin-user=kim\r\n"},
        {"commentedHeader", "etc/gdm3/daemon.conf",
         "[daemon]  # local changes\nAutomaticLoginEnable=false\nAutomaticLogin=old\n[security]\n",
         "[daemon]  # local changes\nAutomaticLoginEnable=true\nAutomaticLogin=kim\n[security]\n"},
        {"crlfSddm", "etc/sddm.conf", "[Autologin]\r\nUser=old\r\n[General]\r\n",
         "[Autologin]\r\nUser=kim\r\n[General]\r\n"},
    };
    for (const EditCase& row : cases)
        for (const bool linked : {false, true}) {
            testsupport::TempPrefix prefix;
            const fs::path root = prefix.path() / "host-root";
            const fs::path file = root / row.file;
            // A main file kept elsewhere and linked into /etc, as configuration managers do.
            const fs::path target = linked ? root / "srv/shared" / file.filename() : file;
            writeFile(target, row.before);
            if (linked) {
                fs::create_directories(file.parent_path());
                // The link is relative, for example "../../srv/shared/lightdm.conf" seen from
                // etc/lightdm, so it means the same file whether or not the root is treated as
                // "/".
                fs::create_symlink(fs::relative(target, file.parent_path()), file);
            }
            ASSERT_TRUE(DisplayManagerBridge::write({true, "kim"}).ok()) << row.name;
            EXPECT_EQ(readFile(target), row.after) << row.name << linked;
            // Replacing the file by renaming over the link would leave a regular file here and the
            // shared copy unchanged.
            EXPECT_EQ(fs::is_symlink(file), linked) << row.name;
        }
}

TEST(BridgeAccounts, refusedAccountsAreNamedAndWriteNothing)
{
    using Problem = DisplayManagerBridge::AccountProblem;
    // 32 characters are accepted and 33 are too long. Spaces around a name do not hide "root", but
    // a tab is reported as a control character before the name is compared. The explicit length 4
    // keeps the zero byte inside the string, and the bytes c2 85 are the UTF-8 form of the control
    // character U+0085.
    const std::pair<std::string, Problem> cases[] = {
        {"kim", Problem::None},
        {std::string(32, 'k'), Problem::None},
        {"root", Problem::Root},
        {" root\t", Problem::ControlCharacter},
        {"  root ", Problem::Root},
        {std::string(33, 'k'), Problem::TooLong},
        {std::string("ki\0m", 4), Problem::ControlCharacter},
        {"ki\x01m", Problem::ControlCharacter},
        {"ki\x7fm", Problem::ControlCharacter},
        {"ki\xc2\x85m", Problem::ControlCharacter},
        {"", Problem::Empty},
    };
    testsupport::TempPrefix prefix;
    const fs::path root = prefix.path() / "host-root";
    writeFile(root / "etc/gdm3/daemon.conf", "[daemon]\n");
    for (const auto& [user, problem] : cases) {
        EXPECT_EQ(DisplayManagerBridge::checkAccount(user, true), problem) << user;
        if (problem != Problem::None) {
            // The write has to apply the same check by itself, since a caller may not have asked
            // checkAccount first.
            EXPECT_EQ(DisplayManagerBridge::write({true, user}).failure, Failure::RefusedAccount) << user;
            EXPECT_EQ(readFile(root / "etc/gdm3/daemon.conf"), "[daemon]\n");
        }
    }
    // Off, no account is needed.
    EXPECT_EQ(DisplayManagerBridge::checkAccount("", false), Problem::None);
}

// Covers the two stores getting out of step: first a failure in the second one, then a manager's
// file changed without the hive.
TEST(BridgeTogether, aHiveThatCannotBeWrittenPutsTheManagersSettingBackAndTheManagerAloneDecides)
{
    testsupport::TempPrefix prefix;
    const fs::path root = prefix.path() / "host-root";
    writeFile(root / "etc/lightdm/lightdm.conf", "[Seat:*]\nautologin-user=old\n");
    // This first write also creates the hive file, which has to exist for the rename below, and
    // leaves "old" in it as the stored account.
    ASSERT_TRUE(WinlogonStore::apply({true, "old", "HQ"}).ok());

    // A hive that cannot be replaced: the display manager's file gets its old setting back.
    const fs::path hive = Registry::hiveFile(RootKey::LocalMachine);
    const fs::path aside = prefix.path() / "hive-aside";
    fs::rename(hive, aside);
    // A folder in the hive's place cannot be replaced by a regular file, and unlike missing write
    // permission this also holds when the tests run as root.
    fs::create_directories(hive);
    const DisplayManagerBridge::Result result = WinlogonStore::apply({true, "kim", "LAB"});
    EXPECT_EQ(result.failure, Failure::CannotWrite);
    EXPECT_EQ(result.file, hive);
    // "kim" must be gone again, so that the failed call leaves the manager as it was before.
    EXPECT_EQ(DisplayManagerBridge::read()->user, "old");
    fs::remove_all(hive);
    fs::rename(aside, hive);

    // Killed between the two: the manager's file already holds the chosen switch and account, and
    // they are what is read.
    ASSERT_TRUE(DisplayManagerBridge::write({true, "kim"}).ok());
    EXPECT_EQ(readText("AutoAdminLogon"), "1");
    EXPECT_EQ(readText("DefaultUserName"), "kim");
    ASSERT_TRUE(DisplayManagerBridge::write({false, ""}).ok());
    EXPECT_EQ(readText("AutoAdminLogon"), "0");
    // Switched off with an empty name, the manager's file has no account to give, so the name
    // comes from the hive, which still holds the "old" of the first write.
    EXPECT_EQ(readText("DefaultUserName"), "old");
}

// Run in a child that cannot write the configuration root (root's rights dropped to nobody).
TEST(BridgeRefusals, anUnwritableConfigurationRootLeavesEveryFileAsItWasAndReadsTheTruth)
{
    testsupport::TempPrefix prefix;
    const fs::path root = prefix.path() / "host-root";
    for (const char* file : {"etc/lightdm/lightdm.conf", "etc/gdm3/daemon.conf"}) {
        fs::remove_all(root);
        // The fifth character is the first one after "etc/": 'l' for lightdm, 'g' for gdm3.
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
        // Folders lose their write bits as well, because creating or renaming a file needs write
        // permission on its folder, not on the file. The iterator does not visit the root itself,
        // so that follows separately.
        for (const auto& entry : fs::recursive_directory_iterator(root))
            fs::permissions(entry.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
        fs::permissions(root, fs::perms::owner_write, fs::perm_options::remove);

        // Dropping root's rights cannot be undone, so it happens in a child and the parent keeps
        // the rights to restore the modes.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group goes first, since after setuid the process may no longer change it. A
            // failed drop exits with 2, because running on as root would ignore the permission
            // bits. For an ordinary user the removed write bits are enough.
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                _exit(2);
            const bool wrote = Registry::writeString(RootKey::LocalMachine, kWinlogon, "DefaultUsername", "kim");
            const auto logon = DisplayManagerBridge::read();
            // Besides the refused write, the child must still read "old" as switched on: the
            // failed change may not be reported as if it had taken effect.
            _exit(!wrote && logon && logon->enabled && logon->user == "old" ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << file;
        EXPECT_EQ(readFile(root / file), original) << file;
        EXPECT_FALSE(fs::exists(root / "etc/lightdm/lightdm.conf.d/zz-korvale-autologin.conf"));
        // Write permission comes back so that the next round's remove_all, and the removal of the
        // prefix, can delete the entries.
        for (const auto& entry : fs::recursive_directory_iterator(root))
            fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
        fs::permissions(root, fs::perms::owner_write, fs::perm_options::add);
    }
}

} // namespace
