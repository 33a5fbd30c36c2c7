/*
 * Checks the log writer, and the debug trace it also produces at debug level 10, for format,
 * secrets, file modes, blocking and use by several processes. Most tests write in this process and
 * read the files back. The concurrency test starts this executable again as worker processes,
 * which main recognises by their arguments. Debug level and trace state belong to the process and
 * not to the fixture, so a test that raises the level sets it back to 0 and resets the trace
 * state.
 */
#include <csignal>
#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/CSettings.h"
#include "foundation/modDebug.h"
#include "foundation/modKorvale.h"
#include "foundation/utillib/bkUtilLib.h"
#include "tests/support/HeldLock.h"
#include "tests/support/TempPrefix.h"
#include "tests/support/TestFiles.h"

using namespace korvale;

namespace {

using testsupport::readLines;

// Set by main before the tests run. It is handed to execl, which does not search PATH, so the
// program has to be started by a path that is valid from the current directory.
std::string g_self;

// Only the file name is taken from the Windows path; the folder is the prefix's own log folder.
// The result therefore does not follow a changed log location.
std::filesystem::path logFileOf(const testsupport::TempPrefix& prefix)
{
    const auto name = foundation::modKorvale::TodaysLogFile();
    return prefix.logFolder() / name.substr(name.find_last_of('\\') + 1);
}

class WriteToLogFileTest : public testing::Test {
protected:
    // The writer does not create a missing folder, so without this step the lines would be lost.
    void SetUp() override { std::filesystem::create_directories(prefix.logFolder()); }
    testsupport::TempPrefix prefix;
};

TEST_F(WriteToLogFileTest, writesStampTabAndTextAndBareLineBreaksAsEmptyLines)
{
    foundation::modKorvale::WriteToLogFile("Korvale is starting up");
    foundation::modKorvale::WriteToLogFile("\r\n");
    foundation::modKorvale::WriteToLogFile("Start Tests");
    const auto lines = readLines(logFileOf(prefix));
    ASSERT_EQ(lines.size(), 3u);
    // The group captures what follows the tab, so stamp and text are checked separately. A bare
    // line break gets no stamp and leaves an empty line.
    const std::regex stamped(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\t(.*))");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[0], match, stamped)) << lines[0];
    EXPECT_EQ(match[1], "Korvale is starting up");
    EXPECT_EQ(lines[1], "");
    ASSERT_TRUE(std::regex_match(lines[2], match, stamped));
    EXPECT_EQ(match[1], "Start Tests");
}

TEST_F(WriteToLogFileTest, followsTheConfiguredLogFolderAndNeverCreatesIt)
{
    // The temporary object is gone after this statement, so the writer has to pick the new folder
    // up from the stored settings.
    foundation::CSettings().SetLogLocation("C:\\Elsewhere\\Logs");
    foundation::modKorvale::WriteToLogFile("lost");
    EXPECT_FALSE(std::filesystem::exists(prefix.driveC("Elsewhere")));
    std::filesystem::create_directories(prefix.driveC("Elsewhere/Logs"));
    foundation::modKorvale::WriteToLogFile("kept");
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // the prefix.
    EXPECT_EQ(foundation::modKorvale::TodaysLogFile().rfind("C:\\Elsewhere\\Logs\\", 0), 0u);
}

TEST_F(WriteToLogFileTest, secretsNeverReachTheLogOrTheTrace)
{
    foundation::bkUtilLib::tools().SetDebugLevel(10);
    foundation::modKorvale::WriteToLogFile(
        "Primary Action: Sync (C:\\sync.exe /user:bob /password:hunter2 -pwd=\"two words\")");
    foundation::bkUtilLib::tools().SetDebugLevel(0);
    // Comes before the trace files are read, once the level is back at 0.
    foundation::modDebug::ResetTraceState();
    const auto lines = readLines(logFileOf(prefix));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find("hunter2"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("two words"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("/user:bob"), std::string::npos);
    // The iterator throws if the folder does not exist, so the test cannot pass merely because no
    // trace was written.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(prefix.driveC("DebugFiles")))
        for (const auto& line : readLines(entry.path()))
            EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
}

TEST_F(WriteToLogFileTest, createsTheLogAndTheTraceOwnerOnlyAndKeepsAnExistingMode)
{
    // Gives 0 when the file cannot be examined, which equals none of the expected modes, so a
    // missing file fails the check.
    const auto modeOf = [](const std::filesystem::path& file) {
        struct stat info {};
        return ::stat(file.c_str(), &info) == 0 ? info.st_mode & 07777 : 0u;
    };
    foundation::bkUtilLib::tools().SetDebugLevel(10);
    foundation::modKorvale::WriteToLogFile("first");
    foundation::bkUtilLib::tools().SetDebugLevel(0);
    foundation::modDebug::ResetTraceState();
    EXPECT_EQ(modeOf(logFileOf(prefix)), 0600u);
    int traces = 0;
    for (const auto& entry : std::filesystem::directory_iterator(prefix.driveC("DebugFiles"))) {
        EXPECT_EQ(modeOf(entry.path()), 0600u) << entry.path();
        ++traces;
    }
    EXPECT_EQ(traces, 1);

    // 0640 differs from the mode used at creation, so finding it after the next write shows that
    // an existing file keeps its mode. The line count shows that this write really reached the
    // file.
    ASSERT_EQ(::chmod(logFileOf(prefix).c_str(), 0640), 0);
    foundation::modKorvale::WriteToLogFile("second");
    EXPECT_EQ(modeOf(logFileOf(prefix)), 0640u);
    EXPECT_EQ(readLines(logFileOf(prefix)).size(), 2u);
}

// A writer that would wait for ever fails the test instead of hanging it.
class Watchdog final {
public:
    // Nothing here handles SIGALRM, so after 60 seconds its default action ends the whole process.
    // A process has a single alarm, so two of these must not overlap, and a copy's destructor
    // would cancel the alarm too early.
    Watchdog() { ::alarm(60); }
    ~Watchdog() { ::alarm(0); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
};

TEST_F(WriteToLogFileTest, aFifoInPlaceOfTheLogOrTheTraceNeverHoldsTheWriter)
{
    foundation::bkUtilLib::tools().SetDebugLevel(10);
    // Creates both files under their real names, so that the loop below can put a FIFO in the
    // place of each.
    foundation::modKorvale::WriteToLogFile("first");
    std::vector<std::filesystem::path> files = {logFileOf(prefix)};
    for (const auto& entry : std::filesystem::directory_iterator(prefix.driveC("DebugFiles")))
        files.push_back(entry.path());
    ASSERT_EQ(files.size(), 2u);
    for (const auto& file : files) {
        std::filesystem::remove(file);
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    }
    {
        // Opening a FIFO for writing normally waits until a reader appears, and there is none. The
        // inner block ends the alarm as soon as the write returns.
        Watchdog watchdog;
        foundation::modKorvale::WriteToLogFile("second");
    }
    foundation::bkUtilLib::tools().SetDebugLevel(0);
    foundation::modDebug::ResetTraceState();
    // The writer must also leave the FIFOs in place, not swap them for regular files.
    for (const auto& file : files)
        EXPECT_TRUE(std::filesystem::is_fifo(file)) << file;
}

TEST_F(WriteToLogFileTest, aLockAnotherProgramHoldsOnTheLogDelaysALineButLosesNone)
{
    foundation::modKorvale::WriteToLogFile("first");
    {
        const testsupport::HeldLock held(logFileOf(prefix));
        // Without a lock really held, the write below would meet no obstacle and the test would
        // show nothing.
        ASSERT_TRUE(held.held());
        Watchdog watchdog;
        foundation::modKorvale::WriteToLogFile("second");
    }
    const auto lines = readLines(logFileOf(prefix));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[1].ends_with("\tsecond")) << lines[1];
}

TEST_F(WriteToLogFileTest, concurrentProcessesLoseAndInterleaveNoLine)
{
    constexpr int Writers = 8;
    constexpr int LinesEach = 400;
    std::vector<pid_t> children;
    for (int w = 0; w < Writers; ++w) {
        // Each child replaces itself with a fresh run of the program, so the writers share no
        // memory and only the file can keep their lines apart.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const std::string id = std::to_string(w);
            execl(g_self.c_str(), g_self.c_str(), "--append-worker", id.c_str(), std::to_string(LinesEach).c_str(),
                  static_cast<char*>(nullptr));
            // Reached only if execl fails. _exit skips the exit handlers and output buffers copied
            // from the parent, and the status 127 fails the check below.
            _exit(127);
        }
        children.push_back(pid);
    }
    // Every child is waited for before the log is read, so no line can still be on its way.
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const auto lines = readLines(logFileOf(prefix));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(Writers * LinesEach));
    // Demands the full stamp and exactly 200 padding characters, so a line cut short or mixed with
    // another does not match.
    const std::regex whole(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\tworker (\d+) line (\d+) x{200})");
    std::map<int, int> next;
    for (const auto& line : lines) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, whole)) << line;
        const int worker = std::stoi(match[1]);
        // A new entry starts at 0, the first line number of a worker. The count goes up after each
        // comparison, so a missing, repeated or swapped line of one writer fails, while lines of
        // different writers may mix in any order.
        EXPECT_EQ(std::stoi(match[2]), next[worker]++) << "lines of one writer arrive in order";
    }
    for (int w = 0; w < Writers; ++w)
        EXPECT_EQ(next[w], LinesEach);
}

} // namespace

int main(int argc, char** argv)
{
    g_self = argv[0];
    // Worker mode: the arguments are the flag, an id and a line count. It is handled before
    // GoogleTest is set up, so a child writes its lines and leaves without running the tests.
    if (argc == 4 && std::strcmp(argv[1], "--append-worker") == 0) {
        const std::string padding(200, 'x');
        for (int i = 0; i < std::atoi(argv[3]); ++i)
            foundation::modKorvale::WriteToLogFile("worker " + std::string(argv[2]) + " line " + std::to_string(i) + " "
                                                   + padding);
        return 0;
    }
    // A write to a pipe or socket whose other end is closed then returns an error instead of
    // ending the whole test run.
    std::signal(SIGPIPE, SIG_IGN);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
