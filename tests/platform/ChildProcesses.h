#pragma once

#include <functional>
#include <vector>

#include <sys/types.h>

namespace korvale::testsupport {

/// Forked child processes that start their work together, for tests of what several processes
/// do to the same files at once.
class ChildProcesses final {
public:
    ChildProcesses();
    ~ChildProcesses();
    ChildProcesses(const ChildProcesses&) = delete;
    ChildProcesses& operator=(const ChildProcesses&) = delete;

    /// Forks a child that waits for start(), runs `body` and exits with its result (3 on an exception).
    pid_t spawn(const std::function<int()>& body);
    /// Lets every child spawned so far begin at once.
    void start();
    /// Waits for one child; its exit code, or -1 when it did not exit normally.
    int wait(pid_t child);
    /// Forks `count` children that run body(0) to body(count - 1), starts them together and waits
    /// for them all; their exit codes in that order, as wait() gives them.
    std::vector<int> runTogether(int count, const std::function<int(int)>& body);

private:
    int m_gate[2] = {-1, -1};
    std::vector<pid_t> m_children;
};

} // namespace korvale::testsupport
