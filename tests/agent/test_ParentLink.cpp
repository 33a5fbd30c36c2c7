// The real agent program and the process that started it: an agent Korvale started ends with that
// Korvale, even when Korvale is killed; an agent started by hand runs on as it always did.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ParentLink.h"
#include "platform/Process.h"
#include "tests/agent/AgentProcess.h"
#include "tests/agent/ReportListener.h"
#include "tests/support/TempPrefix.h"

using namespace korvale;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::Process;

namespace {

// A process that ended (and was reaped): the parent an agent names when its Korvale died early.
int endedProcess()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

bool runsAfter(int pid, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!Process::isRunning(pid))
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return Process::isRunning(pid);
}

bool endsWithin(int pid, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (Process::isRunning(pid)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class AgentParent : public testing::Test {
protected:
    void TearDown() override
    {
        for (int pid : {m_agent, m_parent}) {
            if (pid > 0 && Process::isRunning(pid))
                ::kill(pid, SIGKILL);
        }
        if (m_parent > 0)
            Process::waitForExit(m_parent);
    }

    // The agent's arguments: a Wait for Time test of an hour, which never reports within a test.
    std::vector<std::string> agentArguments() const
    {
        return {"ReplyPort=" + std::to_string(m_korvale.port()), "TestType=3", "Primary=1", "Data=3600"};
    }

    // Starts the agent through the stand-in parent, linked as Korvale does or by hand; its id.
    int startThroughParent(bool linked)
    {
        const fs::path pidFile = m_prefix.path() / "agent.pid";
        std::vector<std::string> arguments{pidFile.string(), linked ? "link" : "hand",
                                           agenttest::AgentProcess::program().string()};
        const std::vector<std::string> agent = agentArguments();
        arguments.insert(arguments.end(), agent.begin(), agent.end());
        m_parent = Process::spawn(testsupport::binDir() / "agent-parent", arguments);
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!fs::exists(pidFile) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        std::ifstream(pidFile) >> m_agent;
        return m_agent;
    }

    void killParent()
    {
        ::kill(m_parent, SIGKILL);
        Process::waitForExit(m_parent);
        m_parent = 0;
    }

    testsupport::TempPrefix m_prefix;
    agenttest::ReportListener m_korvale;
    int m_parent = 0;
    int m_agent = 0;
};

} // namespace

TEST_F(AgentParent, anAgentKorvaleStartedEndsWhenThatKorvaleIsKilled)
{
    // A stale value Korvale itself inherited must give way to the one it hands its agent.
    ::setenv(platform::ParentLink::Variable, "1", 1);
    const int started = startThroughParent(true);
    ::unsetenv(platform::ParentLink::Variable);
    ASSERT_GT(started, 0);
    ASSERT_TRUE(runsAfter(m_agent, 200ms));
    killParent();
    EXPECT_TRUE(endsWithin(m_agent, 5s));
}

TEST_F(AgentParent, anAgentStartedByHandRunsOnWhenItsShellIsKilled)
{
    ASSERT_GT(startThroughParent(false), 0);
    killParent();
    EXPECT_TRUE(runsAfter(m_agent, 1s));
}

TEST_F(AgentParent, anAgentWhoseKorvaleEndedBeforeItLookedEndsAtOnce)
{
    platform::SpawnOptions options;
    options.environment.push_back(std::string(platform::ParentLink::Variable) + "=" + std::to_string(endedProcess()));
    m_agent = Process::spawn(agenttest::AgentProcess::program(), agentArguments(), options);
    ASSERT_GT(m_agent, 0);
    EXPECT_TRUE(endsWithin(m_agent, 5s));
}
