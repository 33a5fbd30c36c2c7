// The windows' hover buttons when the registry cannot take the control library's registration:
// the buttons come straight from the library beside the program, and the daily log says why.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>

#include "dialogs/HoverCommandHost.h"
#include "dialogs/frmChangePassword.h"
#include "dialogs/frmTestsAndActions.h"
#include "foundation/modKorvale.h"
#include "platform/Registry.h"
#include "platform/WinPath.h"
#include "platform/ui/UserControl.h"
#include "tests/support/TempPrefix.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UiTestSupport.h"

using namespace korvale;

namespace {

namespace fs = std::filesystem;
using platform::Registry;
using platform::RootKey;

// How the HKEY_CLASSES_ROOT hive is kept from being written.
enum class Unwritable {
    FolderInItsPlace, // a folder where the hive file belongs
    ReadOnlyFolder,   // the registry folder grants no write (immutable as well for root, whom modes do not bind)
    NoRoom,           // the writer may not grow a file (a full disk as the writer meets it)
    NoRegistryFile,   // bytes that are no registry file where the hive belongs, never replaced
};

struct UnwritableCase {
    const char* name;
    Unwritable how;
    std::vector<std::string> reasons; // the reasons the system may give for it
};

std::string systemReason(int error)
{
    return std::generic_category().message(error);
}

void PrintTo(const UnwritableCase& row, std::ostream* out)
{
    *out << row.name;
}

// Sets or clears the immutable flag of a folder; false when its file system has none.
bool setImmutable(const fs::path& folder, bool immutable)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

class HoverCommandHostUnregistered : public testing::TestWithParam<UnwritableCase> {
protected:
    void SetUp() override
    {
        fs::create_directories(prefix.logFolder());
        fs::create_directories(registryFolder());
    }
    void TearDown() override
    {
        restoreFileSize();
        if (m_immutable)
            setImmutable(registryFolder(), false);
        fs::permissions(registryFolder(), fs::perms::owner_all);
    }

    fs::path registryFolder() const { return Registry::hiveFile(RootKey::ClassesRoot).parent_path(); }

    void makeUnwritable(Unwritable how)
    {
        switch (how) {
        case Unwritable::FolderInItsPlace:
            fs::create_directories(Registry::hiveFile(RootKey::ClassesRoot));
            break;
        case Unwritable::ReadOnlyFolder:
            fs::permissions(registryFolder(), fs::perms::owner_read | fs::perms::owner_exec);
            if (::geteuid() == 0) {
                m_immutable = setImmutable(registryFolder(), true);
                if (!m_immutable)
                    GTEST_SKIP() << "the registry folder's file system has no immutable flag";
            }
            break;
        case Unwritable::NoRoom: {
            ::signal(SIGXFSZ, SIG_IGN);
            ::getrlimit(RLIMIT_FSIZE, &m_fileSize);
            // The registration the library writes is over 1.5 KiB; the one line the daily log gets is far less.
            rlimit small = m_fileSize;
            small.rlim_cur = 1024;
            ::setrlimit(RLIMIT_FSIZE, &small);
            m_sizeLimited = true;
            break;
        }
        case Unwritable::NoRegistryFile:
            testsupport::writeFile(Registry::hiveFile(RootKey::ClassesRoot), "\x8F\x01\xC3(\xFF\xFE\x00 binary\n");
            break;
        }
    }
    void restoreFileSize()
    {
        if (std::exchange(m_sizeLimited, false))
            ::setrlimit(RLIMIT_FSIZE, &m_fileSize);
    }

    std::vector<std::string> logLinesWith(const std::string& text) const
    {
        std::vector<std::string> found;
        for (const std::string& line :
             testsupport::readLines(platform::WinPath::hostPath(foundation::modKorvale::TodaysLogFile())))
            if (line.find(text) != std::string::npos)
                found.push_back(line);
        return found;
    }

    testsupport::TempPrefix prefix;

private:
    rlimit m_fileSize{};
    bool m_sizeLimited = false;
    bool m_immutable = false;
};

TEST_P(HoverCommandHostUnregistered, everyWindowGetsItsButtonsAndTheDailyLogSaysOnceWhy)
{
    const UnwritableCase& row = GetParam();
    makeUnwritable(row.how);
    if (IsSkipped())
        return;
    {
        dialogs::frmChangePassword password;
        restoreFileSize();
        dialogs::frmTestsAndActions editor;
        // Each is found, and is a button of the control library.
        for (const char* name : {"cmdOk", "cmdCancel", "cmdAddAction(0)", "cmdActionEdit(0)", "cmdAddAction(1)"})
            EXPECT_TRUE(uitest::child<platform::ui::UserControl>(editor, name)->isVisibleTo(&editor)) << name;
        for (const char* name : {"cmdOk", "cmdCancel"})
            EXPECT_TRUE(uitest::child<platform::ui::UserControl>(password, name)->isVisibleTo(&password)) << name;
    }
    dialogs::HoverCommandHost::logRegistrationFailures();

    const std::vector<std::string> told = logLinesWith("could not be registered");
    ASSERT_EQ(told.size(), 1u);
    const std::string library = (fs::path(QCoreApplication::applicationDirPath().toStdString()) / "libbkHoverBtn.so");
    EXPECT_NE(told[0].find("The hover button library " + library
                           + " could not be registered: " + Registry::hiveFile(RootKey::ClassesRoot).string() + ": "),
              std::string::npos)
        << told[0];
    EXPECT_TRUE(std::any_of(row.reasons.begin(), row.reasons.end(), [&](const std::string& reason) {
        return told[0].find(": " + reason + ". Its buttons are made from the library directly") != std::string::npos;
    })) << told[0];
    EXPECT_FALSE(Registry::readString(RootKey::ClassesRoot, "Lumbra.HoverCommand\\CLSID", "").has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Table, HoverCommandHostUnregistered,
    // clang-format off
    testing::Values(
        UnwritableCase{"folderInItsPlace", Unwritable::FolderInItsPlace, {systemReason(EISDIR)}},
        UnwritableCase{"readOnlyFolder", Unwritable::ReadOnlyFolder, {systemReason(EACCES), systemReason(EPERM)}},
        UnwritableCase{"noRoom", Unwritable::NoRoom, {systemReason(EFBIG), systemReason(ENOSPC)}},
        UnwritableCase{"noRegistryFile", Unwritable::NoRegistryFile, {"Not a registry file (its first line is neither REGEDIT4 nor Windows Registry Editor Version 5.00)"}}),
    // clang-format on
    [](const testing::TestParamInfo<UnwritableCase>& caseInfo) { return caseInfo.param.name; });

} // namespace
