/*
 * Starts Xvfb on a display number of its own choosing and runs client programs against it. The
 * constructor learns the number through a pipe and turns it into the display's name, which run()
 * then puts into the environment of each program it starts. A failed start leaves the name empty,
 * so available() has to be asked before run() is used. Both paths share the same pattern: spawn,
 * close the parent's write end, read the pipe.
 */
#include "tests/agent/XvfbDisplay.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace korvale::agenttest {

namespace {

// The pointers aim into the strings themselves, so texts must outlive the result unchanged. The
// null at the end is what argv and envp require.
std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> result;
    for (std::string& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// WAYLAND_DISPLAY goes too, because a toolkit may prefer it and open its window on the developer's
// desktop.
std::vector<std::string> environmentWith(const std::string& display)
{
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        if (!text.starts_with("DISPLAY=") && !text.starts_with("WAYLAND_DISPLAY="))
            variables.emplace_back(text);
    }
    variables.push_back("DISPLAY=" + display);
    return variables;
}

// Everything readable from fd until it closes or the time runs out.
std::string readAll(int fd, int timeoutMilliseconds, bool untilNewline)
{
    std::string text;
    for (;;) {
        pollfd descriptor{fd, POLLIN, 0};
        if (::poll(&descriptor, 1, timeoutMilliseconds) <= 0)
            break;
        char buffer[512];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
        // Xvfb keeps its end open while it runs, so the newline and not end of file marks the
        // whole number.
        if (untilNewline && text.find('\n') != std::string::npos)
            break;
    }
    return text;
}

} // namespace

XvfbDisplay::XvfbDisplay()
{
    const auto program = findProgram("Xvfb");
    if (!program) {
        m_failure = "Xvfb is not installed";
        return;
    }
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        m_failure = "cannot create a pipe";
        return;
    }
    // Xvfb writes the display number it chose to this descriptor once it accepts clients.
    constexpr int DisplayFd = 3;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both pipe ends close on exec; the duplicate does not, so Xvfb inherits just this descriptor.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], DisplayFd);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> arguments{
        program->string(), "-displayfd", std::to_string(DisplayFd), "-nolisten", "tcp", "-screen", "0", "1024x768x24"};
    auto argv = pointers(arguments);
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (error != 0) {
        ::close(pipeFds[0]);
        m_failure = "Xvfb cannot be started";
        return;
    }
    // Stored before the number is read, so the destructor also ends an Xvfb that reported nothing.
    m_pid = pid;
    const std::string number = readAll(pipeFds[0], 10000, true);
    ::close(pipeFds[0]);
    const auto end = number.find('\n');
    if (end == std::string::npos || end == 0) {
        m_failure = "Xvfb did not report a display";
        return;
    }
    // "3" and a newline give end = 1 and the name ":3".
    m_name = ":" + number.substr(0, end);
}

XvfbDisplay::~XvfbDisplay()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
}

std::optional<std::string> XvfbDisplay::run(const std::vector<std::string>& arguments) const
{
    if (arguments.empty())
        return std::nullopt;
    const auto program = findProgram(arguments.front());
    if (!program)
        return std::nullopt;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    std::vector<std::string> argvText = arguments;
    // posix_spawn() does not search PATH, so the first argument becomes the full path.
    argvText.front() = program->string();
    auto argv = pointers(argvText);
    std::vector<std::string> envText = environmentWith(m_name);
    auto envp = pointers(envText);
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (error != 0) {
        ::close(pipeFds[0]);
        return std::nullopt;
    }
    // Read before waiting: a program that fills the pipe would block and not end if nobody emptied
    // it.
    const std::string output = readAll(pipeFds[0], 15000, false);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return output;
}

std::optional<std::filesystem::path> XvfbDisplay::findProgram(std::string_view name)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    // An empty entry in PATH means the current folder, so "/bin::/usr/bin" also looks in ".".
    while (std::getline(folders, folder, ':')) {
        const auto candidate = std::filesystem::path(folder.empty() ? "." : folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

} // namespace korvale::agenttest
