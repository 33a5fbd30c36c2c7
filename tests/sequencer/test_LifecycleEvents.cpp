// What reaches Korvale from outside its window: end signals, the session's end, another start's
// request for the window, and children that end.
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QSignalSpy>

#include "platform/Process.h"
#include "sequencer/LifecycleEvents.h"

using namespace korvale;

using platform::Process;

namespace {

// The state letter of a process, 0 once it is gone (reaped).
char stateOf(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return 0;
    const auto close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? 0 : line[close + 2];
}

// Runs the event loop until condition holds or the time passes.
template <typename Condition>
bool runLoopUntil(Condition condition, int milliseconds = 5000)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class LifecycleEventsTest : public testing::Test {
protected:
    sequencer::LifecycleEvents m_events;
};

class EndSignal : public LifecycleEventsTest, public testing::WithParamInterface<int> {};

std::string nameOf(int signal)
{
    return signal == SIGTERM ? "SIGTERM" : signal == SIGINT ? "SIGINT" : signal == SIGHUP ? "SIGHUP" : "?";
}

} // namespace

TEST_F(LifecycleEventsTest, reapsAChildItStartedAsSoonAsItEndsAndKeepsItsExitCodeForALaterWait)
{
    const int pid = Process::spawn("/bin/sh", {"-c", "exit 7"});
    ASSERT_GT(pid, 0);
    // Nobody asks about the child: only the event loop's SIGCHLD handling can collect it.
    EXPECT_TRUE(runLoopUntil([pid] { return stateOf(pid) == 0; })) << "state " << stateOf(pid);
    EXPECT_EQ(Process::waitForExit(pid), 7);
}

TEST_F(LifecycleEventsTest, leavesAChildItDidNotStartToItsOwner)
{
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
        ::_exit(3);
    ASSERT_TRUE(runLoopUntil([pid] { return stateOf(pid) == 'Z'; }));
    // Long enough for the SIGCHLD of its end to have been handled.
    runLoopUntil([] { return false; }, 300);

    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, WNOHANG), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
}

TEST_P(EndSignal, becomesAnEndRequestNamingIt)
{
    QSignalSpy ends(&m_events, &sequencer::LifecycleEvents::endRequested);
    ::kill(::getpid(), GetParam());
    ASSERT_TRUE(runLoopUntil([&] { return ends.count() > 0; }));
    EXPECT_EQ(ends.count(), 1);
    EXPECT_EQ(ends.front().front().toString(), QString::fromStdString(nameOf(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(LifecycleEvents, EndSignal, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& caseInfo) { return nameOf(caseInfo.param); });

TEST_F(LifecycleEventsTest, anotherStartsSignalBecomesAShowRequest)
{
    QSignalSpy shows(&m_events, &sequencer::LifecycleEvents::showRequested);
    QSignalSpy ends(&m_events, &sequencer::LifecycleEvents::endRequested);
    ::kill(::getpid(), sequencer::LifecycleEvents::ShowSignal);
    ASSERT_TRUE(runLoopUntil([&] { return shows.count() > 0; }));
    EXPECT_EQ(shows.count(), 1);
    EXPECT_EQ(ends.count(), 0);
}

TEST_F(LifecycleEventsTest, theSessionsQuitBecomesAnEndRequestOnlyWhileTheProgramRuns)
{
    bool running = true;
    m_events.watchSessionEnd([&running] { return running; });
    QSignalSpy ends(&m_events, &sequencer::LifecycleEvents::endRequested);
    QEvent quit(QEvent::Quit);

    // Filtered directly: a Quit that got through would end this test program's event loops.
    EXPECT_TRUE(m_events.eventFilter(QCoreApplication::instance(), &quit));
    ASSERT_EQ(ends.count(), 1);
    EXPECT_EQ(ends.front().front().toString(), QStringLiteral("the session manager"));

    // Once the window has unloaded, its own quit goes through.
    running = false;
    EXPECT_FALSE(m_events.eventFilter(QCoreApplication::instance(), &quit));
    EXPECT_EQ(ends.count(), 1);
}
