/*
 * Runs Shell::open, SystemPrograms::resolve and SystemPrograms::findOnPath against fake host
 * programs instead of the real desktop. The fixture points PATH at an empty folder inside a
 * temporary prefix, so a test decides what is installed by creating RecordingProgram objects there
 * and then reads back the argument lists they were started with. Windows paths on drive C: land in
 * the same prefix. PATH belongs to the whole process, so the fixture saves it before a test and
 * puts it back afterwards.
 */
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Shell.h"
#include "platform/SystemPrograms.h"
#include "tests/platform/RecordingProgram.h"
#include "tests/support/TempPrefix.h"

using namespace korvale;

namespace fs = std::filesystem;
using platform::Shell;
using platform::SystemPrograms;
using testsupport::RecordingProgram;

namespace {

// Each test gets its own PATH holding only the folder the stand-in host programs go into.
class ShellTest : public ::testing::Test {
protected:
    testsupport::TempPrefix m_prefix;
    // Must stay below m_prefix: members are initialised in declaration order and this one reads
    // it.
    fs::path m_bin = m_prefix.path() / "bin";
    // Stays empty when PATH was not set at all, which TearDown tells apart from an empty PATH.
    std::optional<std::string> m_savedPath;

    void SetUp() override
    {
        // Copied into a string, because the pointer from getenv may no longer hold the old value
        // after setenv.
        if (const char* path = std::getenv("PATH"))
            m_savedPath = path;
        fs::create_directories(m_bin);
        setenv("PATH", m_bin.c_str(), 1);
    }

    void TearDown() override
    {
        if (m_savedPath)
            setenv("PATH", m_savedPath->c_str(), 1);
        else
            unsetenv("PATH");
    }

    // Creates missing parent folders first. The stream is a temporary, so the text is written and
    // the file closed before the path is returned.
    fs::path makeFile(const fs::path& path, const std::string& text = "text\n")
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
        return path;
    }
};

TEST_F(ShellTest, opensAnExecutableDirectlyAndWaitsWhilePumping)
{
    // The sibling logon utility is opened by its Windows path and waited for.
    const RecordingProgram utility(m_prefix.driveC("Program Files/Common Files/Brenmark Shared/LogonAide/LogonAide2"),
                                   0, 0.3);
    int pumps = 0;
    // The target ends in .exe while the file above was created without a suffix, so open has to
    // map the name before it can start the program.
    EXPECT_TRUE(Shell::open(R"(C:\Program Files\Common Files\Brenmark Shared\LogonAide\LogonAide2.exe)", true,
                            [&pumps] { ++pumps; }));
    EXPECT_EQ(utility.calls().size(), 1u);
    // Two or more calls show that the callback runs repeatedly during the wait, not just once
    // around it.
    EXPECT_GE(pumps, 2);
}

TEST_F(ShellTest, opensAnExecutableWithoutWaiting)
{
    const RecordingProgram program(m_bin / "tool");
    EXPECT_TRUE(Shell::open(program.path().string(), false));
    // Nothing waited for the program, so its call may not be recorded yet when open returns;
    // reading the calls before this line would be a race.
    EXPECT_TRUE(program.waitForCalls(1));
    EXPECT_EQ(program.calls().front(), std::vector<std::string>{});
}

TEST_F(ShellTest, handsDocumentsAndAddressesToXdgOpen)
{
    const RecordingProgram opener(m_bin / "xdg-open");
    const fs::path rtf = makeFile(m_prefix.driveC("Program Files/Korvale/UPDATES.RTF"));
    const fs::path withXBit = makeFile(m_prefix.path() / "docs" / "report.txt");
    // The execute bit alone must not turn a text file into a program: the file still goes to the
    // opener.
    fs::permissions(withXBit, fs::perms::owner_all);

    struct Case {
        std::string target;
        std::string handedOver;
    };
    // The first target is spelled in lower case but arrives as UPDATES.RTF, the name on disk.
    // Addresses pass through unchanged, with their query and the case of their scheme.
    const std::vector<Case> cases{
        {R"(C:\Program Files\Korvale\updates.rtf)", rtf.string()},
        {rtf.string(), rtf.string()},
        {withXBit.string(), withXBit.string()},
        {"https://www.example.com/support?a=1&b=2", "https://www.example.com/support?a=1&b=2"},
        {"HTTP://example.com", "HTTP://example.com"},
        {"mailto:support@example.com", "mailto:support@example.com"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_TRUE(Shell::open(cases[i].target, true)) << cases[i].target;
        // One opener serves all rows, so after row i it must hold i + 1 calls. The assertion also
        // protects back() below from an empty list.
        ASSERT_EQ(opener.calls().size(), i + 1) << cases[i].target;
        EXPECT_EQ(opener.calls().back(), std::vector<std::string>{cases[i].handedOver});
    }
}

TEST_F(ShellTest, failsForAMissingDocumentOrWithoutADesktopOpener)
{
    // The PATH folder is still empty here, so neither an address nor an existing document has a
    // program to go to.
    EXPECT_FALSE(Shell::open("https://www.example.com", false));
    const fs::path document = makeFile(m_prefix.path() / "readme.txt");
    EXPECT_FALSE(Shell::open(document.string(), false));

    // With an opener installed, the next two failures can only come from the targets, and the
    // empty call list shows that it was not even started.
    const RecordingProgram opener(m_bin / "xdg-open");
    EXPECT_FALSE(Shell::open(R"(C:\no\such\file.rtf)", true));
    EXPECT_FALSE(Shell::open("", true));
    EXPECT_TRUE(opener.calls().empty());
}

TEST_F(ShellTest, opensSystemProgramsByTheirWindowsName)
{
    const RecordingProgram viewer(m_bin / "hardinfo");
    // The test creates no MSINFO32.EXE, so success depends on the file name being mapped to
    // hardinfo, whatever its folder and case.
    EXPECT_TRUE(Shell::open(R"(C:\Program Files\Common Files\Microsoft Shared\MSInfo\MSINFO32.EXE)", true));
    EXPECT_EQ(viewer.calls().size(), 1u);
}

TEST_F(ShellTest, systemProgramsMapToTheFirstHostProgramOnPath)
{
    const std::string log = R"(C:\ProgramData\Korvale\Logs\today.log)";
    const std::string hostLog = m_prefix.driveC("ProgramData/Korvale/Logs/today.log").string();

    struct Case {
        std::vector<std::string> installed;
        std::string windowsProgram;
        std::vector<std::string> args;
        std::optional<std::string> hostProgram; // none: no mapping
        std::vector<std::string> hostArgs;
    };
    // The candidates have a fixed order: gedit wins over kate, and hardinfo over
    // gnome-system-monitor, although each is installed second here. For notepad, xdg-open counts
    // only when there is a document to hand over; for msinfo32 it does not count at all.
    const std::vector<Case> cases{
        {{"kate", "gedit"}, "notepad.exe", {log}, "gedit", {hostLog}},
        {{"pluma", "xdg-open"}, R"(C:\WINDOWS\NOTEPAD.EXE)", {log}, "pluma", {hostLog}},
        {{"gnome-text-editor"}, "Notepad", {}, "gnome-text-editor", {}},
        {{"xdg-open"}, "notepad.exe", {log}, "xdg-open", {hostLog}},
        {{"xdg-open"}, "notepad.exe", {}, std::nullopt, {}},
        {{}, "notepad.exe", {log}, std::nullopt, {}},
        {{"gnome-system-monitor", "hardinfo"}, "msinfo32.exe", {}, "hardinfo", {}},
        {{"gnome-system-monitor"}, "MSInfo32.exe", {}, "gnome-system-monitor", {}},
        {{"xdg-open", "gedit"}, "msinfo32.exe", {}, std::nullopt, {}},
        {{"gedit"}, "calc.exe", {}, std::nullopt, {}},
        {{"gedit"}, "notepad.exe.bak", {}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        // Emptied for each row, so that a program from an earlier row cannot satisfy this one.
        fs::remove_all(m_bin);
        fs::create_directories(m_bin);
        for (const std::string& name : c.installed)
            RecordingProgram(m_bin / name);

        const auto launch = SystemPrograms::resolve(c.windowsProgram, c.args);
        SCOPED_TRACE(c.windowsProgram + " with " + std::to_string(c.installed.size()) + " installed");
        // Once both sides agree, a launch implies an expected host program, which makes the
        // dereference below valid.
        ASSERT_EQ(launch.has_value(), c.hostProgram.has_value());
        if (launch) {
            EXPECT_EQ(launch->program, m_bin / *c.hostProgram);
            EXPECT_EQ(launch->args, c.hostArgs);
        }
    }
}

TEST_F(ShellTest, findOnPathTakesOnlyExecutableFilesFromAbsoluteFolders)
{
    const fs::path other = m_prefix.path() / "other";
    makeFile(m_bin / "plain.txt");
    fs::create_directories(m_bin / "folder");
    const RecordingProgram second(other / "tool");
    const RecordingProgram first(m_bin / "tool");

    // The entries are a relative folder, bin, an empty entry and other. Both absolute folders hold
    // a "tool", and the one in bin wins because it comes first.
    setenv("PATH", ("relative:" + m_bin.string() + "::" + other.string()).c_str(), 1);
    EXPECT_EQ(SystemPrograms::findOnPath("tool"), first.path());
    EXPECT_EQ(SystemPrograms::findOnPath("plain.txt"), fs::path());
    EXPECT_EQ(SystemPrograms::findOnPath("folder"), fs::path());
    EXPECT_EQ(SystemPrograms::findOnPath("bin/tool"), fs::path());

    // PATH still contains "relative". After the change of folder below, that entry leads to a real
    // executable, so an empty result proves that the entry is skipped and not merely absent.
    fs::create_directories(m_prefix.path() / "relative");
    const RecordingProgram relative(m_prefix.path() / "relative" / "only-here");
    const fs::path savedFolder = fs::current_path();
    fs::current_path(m_prefix.path());
    EXPECT_EQ(SystemPrograms::findOnPath("only-here"), fs::path());
    // The current folder is shared by the whole process, so it is restored before anything else
    // runs.
    fs::current_path(savedFolder);

    setenv("PATH", other.c_str(), 1);
    EXPECT_EQ(SystemPrograms::findOnPath("tool"), second.path());
}

} // namespace
