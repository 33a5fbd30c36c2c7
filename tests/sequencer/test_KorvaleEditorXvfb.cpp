// Korvale as a user meets it: a separate process on an X display of the test's own, driven with
// xdotool's real pointer and key events. The editor opens from the left panel, a folder test is
// ticked and its path typed, OK saves, Run Tests starts the test's agent with that path; an action
// added through the action editor starts, with its arguments, once a test has passed.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include "foundation/CSettings.h"
#include "platform/Process.h"
#include "tests/agent/XvfbDisplay.h"
#include "tests/support/TempPrefix.h"
#include "tests/support/TestFiles.h"

using namespace korvale;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::Process;

namespace {

constexpr int kFolderTest = 1;
const std::string kFolder = "/nonexistent/korvale-xvfb-folder";

// The place of a control in the window, in pixels: its twips within the window, plus a few pixels in.
std::pair<int, int> pixels(int leftTwips, int topTwips, int dx = 0, int dy = 0)
{
    return {leftTwips / 15 + dx, topTwips / 15 + dy};
}

std::vector<std::string> argumentsOf(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    for (std::string argument; std::getline(in, argument, '\0');)
        arguments.push_back(argument);
    return arguments;
}

class KorvaleEditorXvfb : public testing::Test {
protected:
    void SetUp() override
    {
        if (!display.available())
            GTEST_SKIP() << display.failure();
        if (!agenttest::XvfbDisplay::findProgram("xdotool"))
            GTEST_SKIP() << "xdotool is not installed";
        folder = prefix.driveC("Program Files/Brenmark/Korvale");
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(testsupport::binDir())) {
            const std::string name = entry.path().filename().string();
            if (name == "Korvale" || name == "bkKorvaleTester" || name.starts_with("libkorvale_hosting.so")
                || name.starts_with("libbkHoverBtn.so")
                || (name.starts_with("libbkKorvaleTester") && name.ends_with(".so")))
                fs::copy(entry.path(), folder / name, fs::copy_options::copy_symlinks);
        }
    }
    void TearDown() override
    {
        if (korvale > 0 && Process::isRunning(korvale))
            Process::terminate(korvale);
        for (int pid : Process::findAllByExe(folder / "bkKorvaleTester"))
            ::kill(pid, SIGKILL);
    }

    std::string xdotool(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "xdotool");
        return display.run(arguments).value_or("");
    }
    // The first window whose title is exactly title, waiting for it to be mapped.
    std::string windowNamed(const std::string& title)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string found = xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"});
            if (!found.empty())
                return found.substr(0, found.find('\n'));
            std::this_thread::sleep_for(100ms);
        }
        return {};
    }
    void clickAt(const std::string& window, std::pair<int, int> at)
    {
        xdotool({"mousemove", "--window", window, std::to_string(at.first), std::to_string(at.second)});
        xdotool({"click", "1"});
        std::this_thread::sleep_for(150ms);
    }

    // Starts Korvale on the test display and opens the editor from the left panel's "Add Test/Action
    // Sequence" (at 180, 420 below the panel's top of 1170); sets main and editor, empty when missing.
    void startAndOpenEditor()
    {
        platform::SpawnOptions options;
        options.environment = {"DISPLAY=" + display.name(), "QT_QPA_PLATFORM=xcb", "QT_ACCESSIBILITY=0"};
        korvale = Process::spawn(folder / "Korvale", {}, options);
        if (korvale <= 0)
            return;
        main = windowNamed("Brenmark Korvale");
        if (main.empty())
            return;
        clickAt(main, pixels(180, 1170 + 420, 8, 6));
        editor = windowNamed("Korvale - Tests and Actions");
    }

    agenttest::XvfbDisplay display;
    testsupport::TempPrefix prefix;
    fs::path folder;
    int korvale = 0;
    std::string main;
    std::string editor;
};

TEST_F(KorvaleEditorXvfb, aFolderTestTickedAndTypedInTheEditorIsWhatRunTestsStarts)
{
    {
        foundation::CSettings settings; // the editor wants a primary action before it saves
        settings.SetActionCount(true, 1);
        settings.SetActionName(true, 1, "Nothing");
        settings.SetActionData(true, 1, "/bin/true");
    }
    startAndOpenEditor();
    ASSERT_GT(korvale, 0);
    ASSERT_FALSE(main.empty());
    ASSERT_FALSE(editor.empty());

    // The share row of the primary tests: frame at 120, 120; tests at 120, 300 within it.
    const int left = 120 + 120, top = 120 + 300;
    clickAt(editor, pixels(left + 180, top + 1860, 6, 6));  // chkUNC(0)
    clickAt(editor, pixels(left + 720, top + 2100, 40, 9)); // txtUNC(0)
    xdotool({"type", "--delay", "5", kFolder});
    std::this_thread::sleep_for(200ms);
    clickAt(editor, pixels(6300, 7800, 40, 12)); // OK
    for (int attempt = 0;
         attempt < 50 && !xdotool({"search", "--onlyvisible", "--name", "^Korvale - Tests and Actions$"}).empty();
         ++attempt)
        std::this_thread::sleep_for(100ms);
    {
        foundation::CSettings saved;
        EXPECT_TRUE(saved.TestEnabled(true, kFolderTest));
        EXPECT_EQ(saved.TestData(true, kFolderTest), kFolder);
    }

    // The run button below the sequences.
    clickAt(main, pixels(5520, 6360, 36, 38));
    int agent = 0;
    for (int attempt = 0; attempt < 100 && agent == 0; ++attempt) {
        for (int pid : Process::findAllByExe(folder / "bkKorvaleTester"))
            for (const std::string& argument : argumentsOf(pid))
                if (argument == "Data=" + kFolder)
                    agent = pid;
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_GT(agent, 0) << "no agent runs the folder test that was saved";
}

TEST_F(KorvaleEditorXvfb, anActionAddedThroughTheActionEditorStartsWithItsArgumentsOnceATestPasses)
{
    // A script that records its arguments, started through its interpreter line.
    const fs::path recorded = prefix.path() / "recorded.txt";
    const fs::path script = prefix.driveC("actions/record.sh");
    fs::create_directories(script.parent_path());
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << recorded.string() << ".part'\nmv '"
                          << recorded.string() << ".part' '" << recorded.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    {
        foundation::CSettings settings; // a folder test that passes: the prefix itself
        settings.SetTestEnabled(true, kFolderTest, true);
        settings.SetTestData(true, kFolderTest, prefix.path().string());
    }
    startAndOpenEditor();
    ASSERT_GT(korvale, 0);
    ASSERT_FALSE(main.empty());
    ASSERT_FALSE(editor.empty());

    // The primary Add button: frame at 120, 120; actions frame at 120, 5160; button at 3660, 300.
    clickAt(editor, pixels(120 + 120 + 3660, 120 + 5160 + 300, 11, 11));
    const std::string action = windowNamed("Action Configuration");
    ASSERT_FALSE(action.empty());
    // No product-location file beside the program: the external program's panel is the one in use.
    clickAt(action, pixels(2520, 3000, 40, 9)); // txtOtherName
    xdotool({"type", "--delay", "5", "Recorder"});
    clickAt(action, pixels(2520, 3360, 40, 9)); // txtOtherPath
    xdotool({"type", "--delay", "5", "C:\\actions\\record.sh"});
    clickAt(action, pixels(1080, 4020, 40, 9)); // txtCommandLine(1)
    xdotool({"type", "--delay", "5", "--", "--first \"two words\""});
    std::this_thread::sleep_for(200ms);
    clickAt(action, pixels(4560, 5280, 40, 12)); // OK
    for (int attempt = 0;
         attempt < 50 && !xdotool({"search", "--onlyvisible", "--name", "^Action Configuration$"}).empty(); ++attempt)
        std::this_thread::sleep_for(100ms);

    clickAt(editor, pixels(6300, 7800, 40, 12)); // the editor's OK
    for (int attempt = 0;
         attempt < 50 && !xdotool({"search", "--onlyvisible", "--name", "^Korvale - Tests and Actions$"}).empty();
         ++attempt)
        std::this_thread::sleep_for(100ms);
    {
        foundation::CSettings saved;
        ASSERT_EQ(saved.ActionCount(true), 1);
        EXPECT_EQ(saved.ActionName(true, 1), "Recorder");
        EXPECT_EQ(saved.ActionData(true, 1), "C:\\actions\\record.sh");
        EXPECT_EQ(saved.ActionCommandLine(true, 1), "--first \"two words\"");
    }

    clickAt(main, pixels(5520, 6360, 36, 38)); // Run Tests
    for (int attempt = 0; attempt < 200 && !fs::exists(recorded); ++attempt)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(testsupport::readLines(recorded), (std::vector<std::string>{"--first", "two words"}));
}

} // namespace
