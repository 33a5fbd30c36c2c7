/*
 * Forks children that block reading a pipe until the parent closes its write end, which releases
 * them all at once. The gate opens only once per object: a child spawned after start() runs
 * immediately. Children not yet waited for are killed and reaped by the destructor.
 */
#include "tests/platform/ChildProcesses.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvale::testsupport {

ChildProcesses::ChildProcesses()
{
    if (::pipe(m_gate) != 0)
        throw std::runtime_error("cannot create the start gate");
}

ChildProcesses::~ChildProcesses()
{
    start();
    if (m_gate[0] >= 0)
        ::close(m_gate[0]);
    // A failed assertion must not leave children running.
    for (const pid_t child : m_children) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
}

pid_t ChildProcesses::spawn(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    // The child has to close its own copy of the write end, or the pipe would stay open and its
    // read would never see end of file.
    if (child == 0) {
        ::close(m_gate[1]);
        char byte = 0;
        // End of file on the gate is the start signal.
        while (::read(m_gate[0], &byte, 1) < 0 && errno == EINTR) {}
        int result = 3;
        try {
            result = body();
        } catch (...) {
        }
        ::_exit(result);
    }
    m_children.push_back(child);
    return child;
}

void ChildProcesses::start()
{
    if (m_gate[1] >= 0) {
        ::close(m_gate[1]);
        m_gate[1] = -1;
    }
}

int ChildProcesses::wait(pid_t child)
{
    int status = 0;
    pid_t result = 0;
    do {
        result = ::waitpid(child, &status, 0);
    } while (result < 0 && errno == EINTR);
    // A reaped child is forgotten, because the destructor would otherwise send SIGKILL to a
    // process number the system may have given to another process.
    m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
    if (result != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::vector<int> ChildProcesses::runTogether(int count, const std::function<int(int)>& body)
{
    std::vector<pid_t> children;
    for (int index = 0; index < count; ++index)
        children.push_back(spawn([&body, index] { return body(index); }));
    start();
    std::vector<int> results;
    for (const pid_t child : children)
        results.push_back(wait(child));
    return results;
}

} // namespace korvale::testsupport
