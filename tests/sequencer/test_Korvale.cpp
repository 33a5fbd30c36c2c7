// The Korvale program itself, offscreen, on an installation of its own (a copy of the programs in
// a fresh prefix, so the agents found by program folder are this test's): how it ends, what its
// agents do when it dies, the children it leaves, and a second start in the same prefix.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/CSettings.h"
#include "foundation/modKorvale.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/WinPath.h"
#include "tests/support/TempPrefix.h"
#include "tests/support/TestFiles.h"

using namespace korvale;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::Process;

namespace {

constexpr int kTimeTest = 3;

template <typename Condition>
bool pollUntil(Condition condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// The processes whose parent is pid, whatever their state.
std::vector<int> childrenOf(int pid)
{
    std::vector<int> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
            continue;
        std::istringstream rest(line.substr(line.rfind(')') + 2));
        char state = 0;
        int parent = 0;
        rest >> state >> parent;
        if (parent == pid)
            children.push_back(std::stoi(name));
    }
    return children;
}

class KorvaleProgram : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        m_folder = m_prefix.driveC("Program Files/Brenmark/Korvale");
        fs::create_directories(m_folder);
        for (const auto& entry : fs::directory_iterator(testsupport::binDir())) {
            const std::string name = entry.path().filename().string();
            if (name == "Korvale" || name == "bkKorvaleTester" || name.starts_with("libkorvale_hosting.so")
                || (name.starts_with("libbkKorvaleTester") && name.ends_with(".so")))
                fs::copy_file(entry.path(), m_folder / name);
        }
        m_settings = std::make_unique<foundation::CSettings>();
    }

    void TearDown() override
    {
        for (int pid : m_started)
            if (Process::isRunning(pid))
                Process::terminate(pid);
        for (int pid : agents())
            ::kill(pid, SIGKILL);
    }

    // A test that keeps its agent running for an hour.
    void addWaitingTest() { addTest(kTimeTest, "3600"); }
    void addTest(int type, const std::string& data)
    {
        m_settings->SetTestEnabled(true, type, true);
        m_settings->SetTestData(true, type, data);
    }

    int start()
    {
        const int pid = Process::spawn(m_folder / "Korvale", {});
        m_started.push_back(pid);
        return pid;
    }
    std::vector<int> agents() const { return Process::findAllByExe(m_folder / "bkKorvaleTester"); }
    bool waitForAgents(std::size_t count) const
    {
        return pollUntil([&] { return agents().size() == count; }, 15s);
    }
    // Waits for pid's end; its exit code, or nothing when it still runs after limit.
    std::optional<int> exitCodeWithin(int pid, std::chrono::milliseconds limit) const
    {
        if (!pollUntil([&] { return !Process::isRunning(pid); }, limit))
            return std::nullopt;
        return Process::waitForExit(pid);
    }

    // Today's daily log: the text of every line after its stamp.
    std::vector<std::string> logLines() const
    {
        std::vector<std::string> lines;
        for (const std::string& line :
             testsupport::readLines(platform::WinPath::hostPath(foundation::modKorvale::TodaysLogFile()))) {
            const auto tab = line.find('\t');
            lines.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
        }
        return lines;
    }
    long countLines(const std::string& text) const
    {
        const auto lines = logLines();
        return std::count(lines.begin(), lines.end(), text);
    }

    testsupport::TempPrefix m_prefix;
    fs::path m_folder;
    std::unique_ptr<foundation::CSettings> m_settings;
    std::vector<int> m_started;
};

class EndSignal : public KorvaleProgram, public testing::WithParamInterface<int> {};

std::string nameOf(int signal)
{
    return signal == SIGTERM ? "SIGTERM" : signal == SIGINT ? "SIGINT" : signal == SIGHUP ? "SIGHUP" : "?";
}

} // namespace

TEST_P(EndSignal, endsAsItsUnloadDoes)
{
    addWaitingTest();
    const int korvale = start();
    ASSERT_TRUE(waitForAgents(1));

    ::kill(korvale, GetParam());
    EXPECT_EQ(exitCodeWithin(korvale, 15s), 0);
    EXPECT_TRUE(agents().empty());
    EXPECT_EQ(countLines("Shutdown requested by " + nameOf(GetParam())), 1);
    EXPECT_EQ(countLines("Korvale is shutting down"), 1);
}

INSTANTIATE_TEST_SUITE_P(KorvaleProgram, EndSignal, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& caseInfo) { return nameOf(caseInfo.param); });

TEST_F(KorvaleProgram, itsAgentsEndWhenItIsKilledAndTheNextStartIsNotBlocked)
{
    addWaitingTest();
    const int korvale = start();
    ASSERT_TRUE(waitForAgents(1));

    ::kill(korvale, SIGKILL);
    Process::waitForExit(korvale);
    EXPECT_TRUE(waitForAgents(0));

    // The killed one's lock is stale: this start runs a start-up of its own.
    start();
    EXPECT_TRUE(waitForAgents(1));
    EXPECT_EQ(countLines("Korvale is starting up"), 2);
}

TEST_F(KorvaleProgram, aSecondStartHandsOverToTheFirstAndLeavesItsAgentsAlone)
{
    addWaitingTest();
    const int first = start();
    ASSERT_TRUE(waitForAgents(1));
    const std::vector<int> agentsBefore = agents();

    const int second = start();
    EXPECT_EQ(exitCodeWithin(second, 15s), 0);
    EXPECT_EQ(countLines("Korvale is already running (process " + std::to_string(first) + "): showing its window"), 1);
    EXPECT_EQ(countLines("Korvale is starting up"), 1);
    EXPECT_TRUE(Process::isRunning(first));
    EXPECT_EQ(agents(), agentsBefore);
}

TEST_F(KorvaleProgram, leavesNoZombieOfAnActionThatEnded)
{
    addTest(kTimeTest, "0");
    m_settings->SetActionCount(true, 1);
    m_settings->SetActionName(true, 1, "Ends at once");
    m_settings->SetActionData(true, 1, fs::canonical("/bin/true").string());
    const int korvale = start();
    ASSERT_TRUE(pollUntil([&] { return countLines("Primary action sequence finished") == 1; }, 15s));

    // The agent was ended before the action started; the action ends on its own, unwatched.
    EXPECT_TRUE(pollUntil([&] { return childrenOf(korvale).empty(); }, 5s));
}

TEST_F(KorvaleProgram, aFifoInPlaceOfTheDailyLogAndTheTraceNeverHoldsTheStartAndSigtermEndsIt)
{
    addWaitingTest();
    const fs::path log = platform::WinPath::hostPath(foundation::modKorvale::TodaysLogFile());
    fs::create_directories(log.parent_path());
    ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char trace[32];
    std::strftime(trace, sizeof trace, "Korvale.%Y%m%d.log", &local);
    fs::create_directories(m_prefix.driveC("DebugFiles"));
    ASSERT_EQ(::mkfifo(m_prefix.driveC("DebugFiles").append(trace).c_str(), 0600), 0);

    const int korvale = Process::spawn(m_folder / "Korvale", {"/DEBUG"});
    m_started.push_back(korvale);
    // The configuration was loaded and the run started past both.
    ASSERT_TRUE(waitForAgents(1));
    ::kill(korvale, SIGTERM);
    EXPECT_EQ(exitCodeWithin(korvale, 15s), 0);
    EXPECT_TRUE(fs::is_fifo(log));
}

struct HiveAtStart {
    const char* name;
    std::string bytes;
    bool readable;
};

// The hive of a machine whose registry was exported by the registry editor, or one that is no hive:
// the start's own registry write keeps the export's keys and format, and leaves the other as it was.
TEST_F(KorvaleProgram, keepsAnExportedHiveAndNeverReplacesOneItCannotRead)
{
    const std::string exportText = "Windows Registry Editor Version 5.00\r\n\r\n"
                                   "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor]\r\n\"Path\"=\"C:\\\\app.exe\"\r\n\r\n";
    std::string exported = "\xFF\xFE";
    for (const char c : exportText)
        exported += {c, '\0'};
    const std::vector<HiveAtStart> cases = {
        {"UTF-16 export", exported, true},
        {"random bytes", "\x8F\x01\xC3(\xFF\xFE\x00REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n", false},
    };
    const fs::path hive = m_prefix.path() / "registry" / "HKEY_LOCAL_MACHINE.reg";
    const std::string msinfo = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
    for (const HiveAtStart& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::writeFile(hive, c.bytes);
        const int korvale = start();
        if (c.readable) {
            EXPECT_TRUE(pollUntil(
                [&] { return platform::Registry::readString(platform::RootKey::LocalMachine, msinfo, "PATH"); }, 15s));
            EXPECT_EQ(platform::Registry::readString(platform::RootKey::LocalMachine, "SOFTWARE\\Vendor", "Path"),
                      "C:\\app.exe");
            EXPECT_TRUE(testsupport::readFile(hive).starts_with(exported.substr(0, 40)));
        } else {
            const std::string line = "The registry file " + hive.string()
                                     + " was not changed: Not a registry file (its first line is neither REGEDIT4 "
                                       "nor Windows Registry Editor Version 5.00)";
            EXPECT_TRUE(pollUntil([&] { return countLines(line) == 1; }, 15s));
            EXPECT_EQ(testsupport::readFile(hive), c.bytes);
        }
        Process::terminate(korvale);
        EXPECT_TRUE(exitCodeWithin(korvale, 15s).has_value());
    }
}

// Both programs print the version information the build stamped into them, without a display or a prefix.
TEST(ProgramVersion, bothProgramsPrintTheirStampedVersion)
{
    for (const char* program : {"Korvale", "bkKorvaleTester"}) {
        const std::string command = "'" + (testsupport::binDir() / program).string() + "' --version";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[256];
        while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, read);
        EXPECT_EQ(::pclose(pipe), 0);
        SCOPED_TRACE(program);
        EXPECT_TRUE(output.starts_with(KORVALE_TEST_PRODUCT " " KORVALE_TEST_VERSION "\n")) << output;
        EXPECT_NE(output.find("Copyright"), std::string::npos) << output;
    }
}

// A mistyped command line prints the usage on standard error and ends with status 2, before a
// prefix or a display is touched: it never starts a run the user did not ask for.
TEST(ProgramCommandLine, refusesAnUnknownLongOptionBeforeTouchingAPrefixOrADisplay)
{
    // clang-format off
    const std::vector<std::string> mistyped = {
        "--help extra", "--Help", "--HELP", "--verbose", "--version now", "-h --version", "/DEBUG --debug",
    };
    // clang-format on
    testsupport::TempPrefix scratch;
    for (const std::string& arguments : mistyped) {
        SCOPED_TRACE(arguments);
        const fs::path prefix = scratch.path() / "never-made";
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM KORVALE_PREFIX='"
                                    + prefix.string() + "' '" + (testsupport::binDir() / "Korvale").string() + "' "
                                    + arguments + " 2>&1 >/dev/null";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string errors;
        char buffer[256];
        while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe))
            errors.append(buffer, read);
        const int status = ::pclose(pipe);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 2);
        EXPECT_TRUE(errors.starts_with("Usage: Korvale")) << errors;
        EXPECT_FALSE(fs::exists(prefix));
    }
}
