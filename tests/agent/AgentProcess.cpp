/*
 * Runs the agent program as a child process for a test and follows it to its end. The constructor
 * prepares arguments and environment, forks, and learns through a pipe whether the program was
 * really started: success sets m_pid, failure only m_failure. isRunning, waitForEnd and the
 * destructor share m_pid and m_ended, so a child already reaped is neither waited for nor killed
 * again. Standard error goes to a temporary file that lasts until the destructor removes it.
 */
#include "tests/agent/AgentProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/PrivateNetwork.h"
#include "tests/support/TempPrefix.h"
#include "tests/support/TestFiles.h"

using namespace korvale;

extern char** environ;

namespace korvale::agenttest {

namespace {

// Steps of the child's set-up, reported to the parent through a pipe when one fails.
enum SetupStep : char { NoNamespace = 'n', NoLoopback = 'l', NoEchoSetting = 'e', NoExec = 'x' };

// Only async-signal-safe calls: the test process may have threads of its own.
bool enterSilentNetwork(char& failedStep)
{
    switch (testsupport::enterPrivateNetwork()) {
    case testsupport::PrivateNetworkFailure::NoNamespace:
        failedStep = NoNamespace;
        return false;
    case testsupport::PrivateNetworkFailure::NoLoopback:
        failedStep = NoLoopback;
        return false;
    case testsupport::PrivateNetworkFailure::None:
        break;
    }
    // The setting belongs to a network namespace: written before the private one is entered, it
    // would aim at the host's own.
    const int fd = ::open("/proc/sys/net/ipv4/icmp_echo_ignore_all", O_WRONLY | O_CLOEXEC);
    const bool ignored = fd >= 0 && ::write(fd, "1", 1) == 1;
    if (fd >= 0)
        ::close(fd);
    if (!ignored) {
        failedStep = NoEchoSetting;
        return false;
    }
    return true;
}

// Turns the byte from the pipe into the failure text; NoExec falls under default.
std::string describe(char step)
{
    switch (step) {
    case NoNamespace:
        return testsupport::describe(testsupport::PrivateNetworkFailure::NoNamespace);
    case NoLoopback:
        return testsupport::describe(testsupport::PrivateNetworkFailure::NoLoopback);
    case NoEchoSetting:
        return "net.ipv4.icmp_echo_ignore_all cannot be set in the new network namespace";
    default:
        return "the agent program cannot be started";
    }
}

} // namespace

AgentProcess::AgentProcess(std::vector<std::string> arguments, const AgentOptions& options)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "korvale-agent-stderr-XXXXXX").string();
    // Replaces the XXXXXX in pattern with the name really used, which m_errorFile then keeps.
    const int errorFd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (errorFd < 0) {
        m_failure = "cannot create a file for standard error";
        return;
    }
    m_errorFile = pattern;

    // Everything the child needs is prepared here: after fork it may only make system calls.
    const std::string path = program().string();
    std::vector<std::string> argvText{path};
    argvText.insert(argvText.end(), arguments.begin(), arguments.end());
    // These pointers lead into argvText's strings, so argvText must stay unchanged until the fork;
    // envp depends on envText likewise.
    std::vector<char*> argv;
    for (std::string& arg : argvText)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        // Splits at the first equals sign: "A=b=c" is the variable A with the value "b=c".
        const auto equals = text.find('=');
        if (equals != std::string::npos)
            variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    // An option without a value removes the inherited variable.
    for (const auto& [name, value] : options.environment) {
        if (value)
            variables[name] = *value;
        else
            variables.erase(name);
    }
    std::vector<std::string> envText;
    for (const auto& [name, value] : variables)
        envText.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& entry : envText)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    int report[2];
    // With O_CLOEXEC a successful execve closes the child's write end, so the parent reads end of
    // file instead of a step.
    if (::pipe2(report, O_CLOEXEC) != 0) {
        ::close(errorFd);
        m_failure = "cannot create a pipe";
        return;
    }
    m_startedAt = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        ::dup2(errorFd, STDERR_FILENO);
        // Stands if execve fails; enterSilentNetwork overwrites it when it fails itself.
        char step = NoExec;
        if (!options.silentNetwork || enterSilentNetwork(step))
            ::execve(argv[0], argv.data(), envp.data());
        [[maybe_unused]] const ssize_t written = ::write(report[1], &step, 1);
        ::_exit(127);
    }
    ::close(report[1]);
    ::close(errorFd);
    if (child < 0) {
        ::close(report[0]);
        m_failure = "cannot fork";
        return;
    }
    // Blocks until the child has started the program or reported a step. The parent's own write
    // end had to be closed first, or end of file would never come.
    char step = 0;
    ssize_t got = 0;
    do
        got = ::read(report[0], &step, 1);
    while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got == 1) {
        ::waitpid(child, nullptr, 0);
        m_failure = describe(step);
        return;
    }
    m_pid = child;
}

AgentProcess::~AgentProcess()
{
    if (m_pid > 0 && !m_ended) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (!m_errorFile.empty()) {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code error;
        std::filesystem::remove(m_errorFile, error);
    }
}

bool AgentProcess::isRunning()
{
    if (m_pid <= 0 || m_ended)
        return false;
    int status = 0;
    // This call also reaps the child, after which its process number may be reused; hence m_ended.
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
        m_ended = true;
    return !m_ended;
}

bool AgentProcess::waitForEnd(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (isRunning()) {
        // Checked after isRunning, so even a zero timeout looks once.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::string AgentProcess::standardError() const
{
    return testsupport::readFile(m_errorFile);
}

std::filesystem::path AgentProcess::program()
{
    // The build puts the test programs beside the agent; KORVALE_BIN_DIR may name another folder.
    if (std::getenv("KORVALE_BIN_DIR"))
        return testsupport::binDir() / "bkKorvaleTester";
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "bkKorvaleTester";
}

} // namespace korvale::agenttest
