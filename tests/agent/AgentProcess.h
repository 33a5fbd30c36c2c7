#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvale::agenttest {

/// How an AgentProcess starts the agent.
struct AgentOptions {
    /// Variables set (or, without a value, removed) for the agent only.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
    /// Runs the agent in a network namespace of its own whose loopback ignores echo requests.
    bool silentNetwork = false;
};

/// One run of the real agent program from the build's bin folder, ended (SIGKILL) when the object
/// goes, as Korvale ends agents. Its standard error is kept in a file of its own.
class AgentProcess final {
public:
    /// Starts the agent with these arguments (argv[1] onwards).
    explicit AgentProcess(std::vector<std::string> arguments, const AgentOptions& options = {});
    ~AgentProcess();
    AgentProcess(const AgentProcess&) = delete;
    AgentProcess& operator=(const AgentProcess&) = delete;

    /// False when the agent could not be started; failure() says why.
    bool started() const { return m_pid > 0; }
    const std::string& failure() const { return m_failure; }
    int pid() const { return m_pid; }
    std::chrono::steady_clock::time_point startedAt() const { return m_startedAt; }

    /// True while the agent runs.
    bool isRunning();
    /// Waits for the agent's end; false when it still runs after timeout.
    bool waitForEnd(std::chrono::milliseconds timeout);
    /// What the agent wrote to standard error so far.
    std::string standardError() const;

    /// The agent's executable.
    static std::filesystem::path program();

private:
    int m_pid = -1;
    bool m_ended = false;
    std::string m_failure;
    std::filesystem::path m_errorFile;
    std::chrono::steady_clock::time_point m_startedAt;
};

} // namespace korvale::agenttest
