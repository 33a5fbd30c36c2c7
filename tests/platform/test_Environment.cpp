/*
 * Checks how the prefix folder is found, laid out and followed when the environment changes, and
 * how special folders and the running program are reported. Each test runs on a temporary prefix
 * of its own. The tests point the environment variables elsewhere, ask for the prefix, which
 * creates its layout on first use, and inspect the result on disk. A reset makes the next request
 * build the layout again, so the order of reset and request matters in nearly all of them.
 */
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/Environment.h"
#include "platform/WinPath.h"
#include "tests/platform/ChildProcesses.h"
#include "tests/support/TempPrefix.h"

using namespace korvale;

namespace {

namespace fs = std::filesystem;
using platform::Environment;
using platform::WinPath;

// Sets or clears an environment variable for one test and puts the old value back.
class ScopedVariable final {
public:
    // A null value clears the variable. The name is kept as a pointer only, so it must outlive the
    // object, as the literals used here do.
    ScopedVariable(const char* name, const char* value)
        : m_name(name)
    {
        // Copied into a string before the change, because setenv and unsetenv may invalidate what
        // getenv returned.
        if (const char* old = std::getenv(name))
            m_old = old;
        value ? setenv(name, value, 1) : unsetenv(name);
        Environment::reset();
    }
    ~ScopedVariable()
    {
        // An empty m_old means the variable was not set before, which differs from set but empty.
        // Nested objects undo their changes in reverse order.
        m_old ? setenv(m_name, m_old->c_str(), 1) : unsetenv(m_name);
        Environment::reset();
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

void expectLayout(const fs::path& prefix)
{
    for (const char* folder :
         {"drive_c/ProgramData", "drive_c/Windows", "drive_c/Program Files", "drive_c/Program Files (x86)",
          "drive_c/Program Files/Common Files", "drive_c/Program Files (x86)/Common Files", "registry"})
        EXPECT_TRUE(fs::is_directory(prefix / folder)) << folder;
    // The link text itself is compared: "../drive_c" is relative, so a prefix keeps working when
    // its folder is moved.
    EXPECT_EQ(fs::read_symlink(prefix / "dosdevices/c:"), "../drive_c");
    EXPECT_EQ(fs::read_symlink(prefix / "dosdevices/z:"), "/");
}

class EnvironmentTest : public testing::Test {
protected:
    testsupport::TempPrefix m_prefix;
};

TEST_F(EnvironmentTest, firstUseCreatesTheLayout)
{
    EXPECT_EQ(Environment::prefix(), m_prefix.path());
    expectLayout(m_prefix.path());
}

TEST_F(EnvironmentTest, creatingAgainKeepsWhatIsThere)
{
    Environment::prefix();
    fs::remove(m_prefix.path() / "dosdevices/c:");
    // The drive link now points somewhere of the user's choosing and a standard folder is gone.
    // Making the layout again must bring back the folder but leave the link and the extra file
    // alone.
    fs::create_symlink("/srv", m_prefix.path() / "dosdevices/c:");
    fs::remove_all(m_prefix.path() / "drive_c/Windows");
    std::ofstream(m_prefix.driveC("ProgramData/keep.txt")) << "x";
    Environment::reset();
    Environment::prefix();
    EXPECT_EQ(fs::read_symlink(m_prefix.path() / "dosdevices/c:"), "/srv");
    EXPECT_TRUE(fs::is_directory(m_prefix.driveC("Windows")));
    EXPECT_TRUE(fs::exists(m_prefix.driveC("ProgramData/keep.txt")));
}

TEST_F(EnvironmentTest, processesStartingTogetherAllGetTheLayout)
{
    testsupport::ChildProcesses children;
    const std::vector<int> results = children.runTogether(8, [](int) {
        // Makes each child go through creating the layout itself instead of relying on state
        // copied from the parent.
        Environment::reset();
        const fs::path prefix = Environment::prefix();
        return fs::is_directory(prefix / "drive_c/Program Files (x86)/Common Files")
                       && fs::is_symlink(prefix / "dosdevices/c:")
                   ? 0
                   : 1;
    });
    for (const int result : results)
        EXPECT_EQ(result, 0);
    expectLayout(m_prefix.path());
}

TEST_F(EnvironmentTest, locatesThePrefixFromTheEnvironment)
{
    const fs::path home = m_prefix.path() / "home";
    const fs::path data = m_prefix.path() / "data";
    {
        // Must be cleared first, since the other two variables count only when it is not set.
        const ScopedVariable prefix("KORVALE_PREFIX", nullptr);
        const ScopedVariable homeVariable("HOME", home.c_str());
        {
            const ScopedVariable xdg("XDG_DATA_HOME", data.c_str());
            EXPECT_EQ(Environment::prefix(), data / "korvale");
            expectLayout(data / "korvale");
        }
        // An empty or relative XDG_DATA_HOME is treated as not set, so the path below HOME is
        // used.
        for (const char* ignored : {"", "relative/data"}) {
            const ScopedVariable xdg("XDG_DATA_HOME", ignored);
            EXPECT_EQ(Environment::prefix(), home / ".local/share/korvale") << ignored;
        }
    }
    {
        const fs::path saved = fs::current_path();
        fs::current_path(m_prefix.path());
        // Resolved against the current folder and normalised: "relative/../prefix" becomes
        // "prefix", although "relative" does not exist.
        const ScopedVariable prefix("KORVALE_PREFIX", "relative/../prefix");
        EXPECT_EQ(Environment::prefix(), m_prefix.path() / "prefix");
        fs::current_path(saved);
    }
}

TEST_F(EnvironmentTest, createsANewPrefixOwnerOnlyAndKeepsAnExistingOnesMode)
{
    const auto modeOf = [](const fs::path& folder) {
        struct stat info {};
        // The mask drops the file type, so 040750 becomes 0750. A failed stat gives 0, which
        // matches neither expected mode.
        return ::stat(folder.c_str(), &info) == 0 ? info.st_mode & 07777 : 0u;
    };
    const fs::path fresh = m_prefix.path() / "new/prefix";
    {
        const ScopedVariable prefix("KORVALE_PREFIX", fresh.c_str());
        ASSERT_EQ(Environment::prefix(), fresh);
    }
    EXPECT_EQ(modeOf(fresh), 0700u);
    expectLayout(fresh);

    const fs::path shared = m_prefix.path() / "shared";
    fs::create_directory(shared);
    // chmod sets the exact mode, whereas the mode given at creation depends on the umask.
    ASSERT_EQ(::chmod(shared.c_str(), 0750), 0);
    const ScopedVariable prefix("KORVALE_PREFIX", shared.c_str());
    ASSERT_EQ(Environment::prefix(), shared);
    EXPECT_EQ(modeOf(shared), 0750u);
}

// Each shared library carries its own copy of this code: a copy that was asked before a switch
// must still answer with the prefix of the moment, without being told.
TEST_F(EnvironmentTest, thePrefixFollowsItsVariablesWithoutAReset)
{
    const fs::path first = Environment::prefix();
    const fs::path other = m_prefix.path() / "other";
    // Plain setenv instead of ScopedVariable, whose reset would hide what is tested here.
    setenv("KORVALE_PREFIX", other.c_str(), 1);
    EXPECT_EQ(Environment::prefix(), other);
    expectLayout(other);
    setenv("KORVALE_PREFIX", first.c_str(), 1);
    EXPECT_EQ(Environment::prefix(), first);
}

TEST_F(EnvironmentTest, resetMakesTheLayoutAgainForTheSamePrefix)
{
    const fs::path prefix = Environment::prefix();
    fs::remove_all(prefix / "registry");
    EXPECT_EQ(Environment::prefix(), prefix);
    // Without a reset the layout is not checked again for a prefix already in use, so the removed
    // folder stays away.
    EXPECT_FALSE(fs::exists(prefix / "registry"));
    Environment::reset();
    EXPECT_EQ(Environment::prefix(), prefix);
    expectLayout(prefix);
}

TEST_F(EnvironmentTest, specialFoldersAreWindowsPathsThatExist)
{
    const std::vector<std::pair<int, const char*>> cases = {
        {35, "C:\\ProgramData"},
        {36, "C:\\Windows"},
        {38, "C:\\Program Files"},
        {42, "C:\\Program Files (x86)"},
        {43, "C:\\Program Files\\Common Files"},
        {44, "C:\\Program Files (x86)\\Common Files"},
    };
    for (const auto& [csidl, folder] : cases) {
        EXPECT_EQ(Environment::specialFolder(csidl), folder);
        EXPECT_TRUE(fs::is_directory(WinPath::hostPath(folder))) << folder;
    }
    // Numbers without a folder give an empty string, including the negative one and those next to
    // known ones, such as 37.
    for (const int unknown : {0, 26, 37, -1, 1000})
        EXPECT_EQ(Environment::specialFolder(unknown), "") << unknown;
}

TEST_F(EnvironmentTest, knowsTheRunningProgram)
{
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(Environment::programName(), "test_Environment");
    EXPECT_EQ(Environment::programFolder(), exe.parent_path());
    const std::string windowsForm = WinPath::windowsPath(Environment::programFolder());
    EXPECT_EQ(WinPath::hostPath(windowsForm), exe.parent_path());
    // The program lies outside drive_c, so its path is expressed through Z:, which stands for "/".
    EXPECT_TRUE(windowsForm.starts_with("Z:\\"));
}

} // namespace
