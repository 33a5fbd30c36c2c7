/*
 * Runs Process against real programs and checks what it reports against /proc, waitpid and the
 * files those programs leave behind. Tests start a child, poll, wait for or terminate it, and then
 * look for leftovers with helpers that read /proc directly, so a mistake in Process cannot hide
 * itself. The children belong to the whole test process, as does PATH, so an uncollected child or
 * an altered variable would carry over into later tests. Children made with a plain fork stand for
 * those Process does not own, whose status must stay available to waitpid.
 */
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Process.h"
#include "tests/platform/RecordingProgram.h"
#include "tests/support/TempPrefix.h"

using namespace korvale;

namespace fs = std::filesystem;
using platform::Process;

namespace {

// The state letter and parent of a process as /proc tells them; state 0 when it is gone.
struct ProcInfo {
    char state = 0;
    int parent = 0;
};

ProcInfo procInfo(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    // The process may vanish between listing and opening; the default result then has state 0 and
    // parent 0.
    if (!std::getline(stat, line))
        return {};
    // The name in parentheses may itself hold spaces or parentheses, so parsing starts after the
    // last one. From "42 (a) b) S 7" this leaves "S 7": state S, parent 7.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    ProcInfo info;
    rest >> info.state >> info.parent;
    return info;
}

bool waitForState(int pid, char state)
{
    // Gives up after 1000 sleeps of 5 ms, at least 5 seconds, so a child that never reaches the
    // state fails the test instead of hanging it.
    for (int i = 0; i < 1000; ++i) {
        if (procInfo(pid).state == state)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

std::vector<int> zombieChildren()
{
    std::vector<int> zombies;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // /proc also holds names such as "self", on which std::stoi would throw.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const ProcInfo info = procInfo(std::stoi(name));
        if (info.parent == getpid() && info.state == 'Z')
            zombies.push_back(std::stoi(name));
    }
    return zombies;
}

fs::path sleepProgram()
{
    return fs::canonical("/bin/sleep");
}

class ProcessTest : public ::testing::Test {
protected:
    testsupport::TempPrefix m_prefix;
    // Sleepers to kill in TearDown. Children spawned directly are not in here, so those tests have
    // to wait for them themselves.
    std::vector<int> m_started;

    int startSleeper(const fs::path& program, const std::string& seconds = "30")
    {
        const int pid = Process::spawn(program, {seconds});
        if (pid > 0)
            m_started.push_back(pid);
        return pid;
    }

    // Also runs after a failed ASSERT, so sleepers do not linger for their 30 seconds. The result
    // is ignored because a test may already have ended some of them.
    void TearDown() override
    {
        for (int pid : m_started)
            Process::terminate(pid);
    }
};

TEST_F(ProcessTest, isRunningTellsLiveProcessesFromEndedAndBogusOnes)
{
    EXPECT_TRUE(Process::isRunning(getpid()));
    EXPECT_FALSE(Process::isRunning(0));
    EXPECT_FALSE(Process::isRunning(-1));
    // INT_MAX lies above the highest pid Linux hands out, so it cannot belong to a process.
    EXPECT_FALSE(Process::isRunning(INT_MAX));

    const int pid = startSleeper(sleepProgram());
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(Process::isRunning(pid));
    ASSERT_TRUE(Process::terminate(pid));
    // Nothing waits in between: once terminate returns, the pid must already count as not running.
    EXPECT_FALSE(Process::isRunning(pid));
}

TEST_F(ProcessTest, childThatEndedCountsAsNotRunningAndKeepsItsStatusForItsParent)
{
    // A child started by other code (fork, QProcess): we must not reap it behind its owner's back.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // _exit skips the exit handlers and buffered output that the child copied from the test
    // process.
    if (pid == 0)
        _exit(3);
    // From here on the child has surely ended, but its status is still uncollected.
    ASSERT_TRUE(waitForState(pid, 'Z'));

    EXPECT_FALSE(Process::isRunning(pid));
    Process::reapChildren();

    int status = 0;
    // waitpid returns the pid just while the status is uncollected. Had isRunning or reapChildren
    // taken it, this would give -1.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
}

TEST_F(ProcessTest, spawnFailsCleanlyWithoutSearchingPathOrUsingAShell)
{
    EXPECT_EQ(Process::spawn(m_prefix.path() / "no-such-program", {}), 0);
    EXPECT_EQ(Process::spawn("", {}), 0);
    // A bare name is a file in the current folder, never looked up on PATH.
    EXPECT_EQ(Process::spawn("true", {}), 0);
    // Not executable.
    const fs::path text = m_prefix.path() / "notes.txt";
    // The temporary stream closes at the end of the statement, so the file is complete before
    // spawn tries it.
    std::ofstream(text) << "hello\n";
    EXPECT_EQ(Process::spawn(text, {}), 0);
    EXPECT_TRUE(zombieChildren().empty());
}

TEST_F(ProcessTest, spawnPassesArgumentsVerbatimAndProgramPathAsArgvZero)
{
    const testsupport::RecordingProgram recorder(m_prefix.path() / "bin" / "recorder");
    // A shell would split, drop, expand or run these. The empty argument must arrive too, as an
    // element of its own.
    const std::vector<std::string> args{"a b", "", "$(touch pwned)", "*", "x; y", "\"q\"", "back\\slash"};
    // The working directory is the prefix, so if a shell did run the touch, its file would appear
    // where the last check looks.
    const int pid = Process::spawn(recorder.path(), args, {.workingDirectory = m_prefix.path()});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Process::waitForExit(pid), 0);
    ASSERT_EQ(recorder.calls().size(), 1u);
    EXPECT_EQ(recorder.calls().front(), args);
    EXPECT_FALSE(fs::exists(m_prefix.path() / "pwned"));
}

TEST_F(ProcessTest, spawnedProgramRunsInTheGivenWorkingDirectory)
{
    const fs::path folder = m_prefix.path() / "work";
    fs::create_directories(folder);
    const int pid = Process::spawn("/bin/touch", {"marker"}, {.workingDirectory = folder});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Process::waitForExit(pid), 0);
    EXPECT_TRUE(fs::exists(folder / "marker"));
}

TEST_F(ProcessTest, waitForExitReturnsTheExitCodeAndPumpsMeanwhile)
{
    const testsupport::RecordingProgram slow(m_prefix.path() / "slow", 7, 0.3);
    const int pid = Process::spawn(slow.path(), {});
    ASSERT_GT(pid, 0);
    int pumps = 0;
    EXPECT_EQ(Process::waitForExit(
                  pid, [&pumps] { ++pumps; }, 10),
              7);
    // A low bound, since the exact number of calls depends on scheduling; it shows that the
    // callback runs repeatedly during the wait.
    EXPECT_GE(pumps, 5);
    EXPECT_FALSE(Process::isRunning(pid));
    EXPECT_TRUE(zombieChildren().empty());
}

TEST_F(ProcessTest, waitForExitAfterIsRunningReapedTheChildStillGivesItsCode)
{
    const testsupport::RecordingProgram quick(m_prefix.path() / "quick", 5);
    const int pid = Process::spawn(quick.path(), {});
    ASSERT_GT(pid, 0);
    // This polling collects the child once it has ended, so the system no longer has the status.
    // waitForExit must get the 5 from what Process kept.
    while (Process::isRunning(pid))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(Process::waitForExit(pid), 5);
}

TEST_F(ProcessTest, waitForExitOfAKilledChildIsMinusOne)
{
    const int pid = Process::spawn(sleepProgram(), {"30"});
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    // A child ended by a signal has no exit code; -1 cannot be mistaken for one, as those run from
    // 0 to 255.
    EXPECT_EQ(Process::waitForExit(pid), -1);
    EXPECT_EQ(Process::waitForExit(0), -1);
}

TEST_F(ProcessTest, manySpawnsLeaveNoZombies)
{
    std::vector<int> pids;
    for (int i = 0; i < 200; ++i) {
        const int pid = Process::spawn("/bin/true", {});
        ASSERT_GT(pid, 0);
        pids.push_back(pid);
    }
    // No waitForExit here: asking isRunning until it says no must be enough to have the children
    // collected.
    for (int pid : pids) {
        while (Process::isRunning(pid))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(zombieChildren().empty());
}

TEST_F(ProcessTest, findByExeFindsTheProgramOfOneFolderOnly)
{
    // Both copies have the same file name, so a lookup that compared names alone would mix them
    // up.
    const fs::path first = m_prefix.path() / "first" / "sleep";
    const fs::path second = m_prefix.path() / "second" / "sleep";
    for (const fs::path& copy : {first, second}) {
        fs::create_directories(copy.parent_path());
        fs::copy_file(sleepProgram(), copy);
    }
    EXPECT_EQ(Process::findByExe(first), 0);

    const int a1 = startSleeper(first);
    const int a2 = startSleeper(first);
    ASSERT_GT(a1, 0);
    ASSERT_GT(a2, 0);
    EXPECT_EQ(Process::findByExe(second), 0);
    const int b = startSleeper(second);
    ASSERT_GT(b, 0);

    // The list is in ascending order of pid, and findByExe gives the lowest. Pids can wrap around,
    // so a2 may be smaller than a1; hence min and max.
    EXPECT_EQ(Process::findAllByExe(first), (std::vector<int>{std::min(a1, a2), std::max(a1, a2)}));
    EXPECT_EQ(Process::findByExe(first), std::min(a1, a2));
    EXPECT_EQ(Process::findAllByExe(second), std::vector<int>{b});

    // Through a linked folder, as the drive links of the environment are.
    fs::create_directory_symlink(first.parent_path(), m_prefix.path() / "linked");
    EXPECT_EQ(Process::findByExe(m_prefix.path() / "linked" / "sleep"), std::min(a1, a2));

    // A rebuilt program replaces its file; the copies still running are still found.
    fs::remove(second);
    // Once the file is unlinked, Linux shows the executable of b in /proc with " (deleted)"
    // appended, and the lookup has to match it all the same.
    EXPECT_EQ(Process::findAllByExe(second), std::vector<int>{b});

    EXPECT_TRUE(Process::terminate(b));
    EXPECT_EQ(Process::findByExe(second), 0);
}

TEST_F(ProcessTest, terminateEndsAProcessSoItIsNotFoundAgain)
{
    const fs::path program = m_prefix.path() / "agents" / "sleep";
    fs::create_directories(program.parent_path());
    fs::copy_file(sleepProgram(), program);
    startSleeper(program);
    startSleeper(program);

    // The loop that ends every agent of a folder must come to an end.
    int ended = 0;
    while (const int pid = Process::findByExe(program)) {
        ASSERT_TRUE(Process::terminate(pid));
        // If a killed process were still found, the loop would never end; the third round makes
        // this 3 and stops the test.
        ASSERT_LE(++ended, 2);
    }
    EXPECT_EQ(ended, 2);
    EXPECT_TRUE(zombieChildren().empty());

    // To kill(), 0 means the caller's process group and -1 all processes it may signal, so these
    // must be refused before a signal is sent.
    EXPECT_FALSE(Process::terminate(0));
    EXPECT_FALSE(Process::terminate(-1));
    EXPECT_FALSE(Process::terminate(INT_MAX));
}

TEST_F(ProcessTest, terminateOfAProcessWeDidNotSpawnLeavesItsStatusToItsParent)
{
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Blocks until the signal comes. The _exit after it keeps the child from ever running on
        // into the test framework.
        pause();
        _exit(0);
    }
    EXPECT_TRUE(Process::terminate(pid));
    // The child is still a zombie at this point, since waitpid comes later, and must count as
    // ended nonetheless.
    EXPECT_FALSE(Process::isRunning(pid));
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

TEST_F(ProcessTest, launchMapsAWindowsProgramAndSplitsItsCommandLine)
{
    const testsupport::RecordingProgram agent(m_prefix.driveC("Program Files/Korvale/bkKorvaleTester"));
    // The raw string needs the extra dash in its delimiter because the text contains )" itself,
    // which would end a plain one.
    const int pid = Process::launch(R"(C:\Program Files\Korvale\bkKorvaleTester.exe)",
                                    R"-(ReplyPort=8925 TestType=4 Primary=1 Data="Speakers (USB)")-");
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Process::waitForExit(pid), 0);
    ASSERT_EQ(agent.calls().size(), 1u);
    // Quotes keep the blank inside one argument and are then removed: Data="Speakers (USB)"
    // arrives as Data=Speakers (USB).
    EXPECT_EQ(agent.calls().front(),
              (std::vector<std::string>{"ReplyPort=8925", "TestType=4", "Primary=1", "Data=Speakers (USB)"}));

    EXPECT_EQ(Process::launch(R"(C:\Program Files\Korvale\missing.exe)", ""), 0);
}

TEST_F(ProcessTest, launchStartsSystemProgramsThroughTheirHostEquivalent)
{
    const fs::path bin = m_prefix.path() / "bin";
    const testsupport::RecordingProgram editor(bin / "gedit");
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    // With this folder alone on PATH, an editor installed on the machine cannot be started instead
    // of the recorder.
    setenv("PATH", bin.c_str(), 1);
    const int pid = Process::launch("notepad.exe", R"(C:\ProgramData\Korvale\Logs\2024-05-17.log)");
    // Put back before the first ASSERT, which could leave the test early with PATH still changed.
    setenv("PATH", savedPath.c_str(), 1);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Process::waitForExit(pid), 0);
    ASSERT_EQ(editor.calls().size(), 1u);
    // The Windows path given as the argument is mapped as well, so the host editor receives a path
    // it can open.
    EXPECT_EQ(editor.calls().front(),
              std::vector<std::string>{m_prefix.driveC("ProgramData/Korvale/Logs/2024-05-17.log").string()});
}

TEST(ProcessMemory, countersFollowTheMemoryInUse)
{
    const Process::MemoryCounters before = Process::memoryCounters();
    EXPECT_GT(before.workingSet, 0u);
    EXPECT_GT(before.pagefileUsage, 0u);

    constexpr std::size_t kSize = 64u << 20;
    // Filling with 1 writes to all 64 MiB, which makes the pages resident; memory merely reserved
    // would not raise the working set.
    std::vector<char> block(kSize, 1);
    const Process::MemoryCounters after = Process::memoryCounters();
    // Half the block, 32 MiB, is enough, which leaves room for other memory being released in the
    // meantime.
    EXPECT_GE(after.workingSet, before.workingSet + kSize / 2);
    EXPECT_GE(after.pagefileUsage, before.pagefileUsage + kSize / 2);
    // Reads the block after the second measurement, so it is still in use while the counters are
    // taken.
    EXPECT_EQ(block[kSize - 1], 1);
}

} // namespace
