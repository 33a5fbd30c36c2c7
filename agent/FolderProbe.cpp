/*
 * Answers whether a folder exists by forking a child that brings the result back in its exit
 * status. FolderExists starts a child only when none is pending, then waits for it within the
 * limit. On a time-out m_child stays set, so the next call resumes waiting for that child; once an
 * answer arrives, forgetChild makes room for a new one.
 */
#include "agent/FolderProbe.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <thread>

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/utillib/bkUtilLib.h"

namespace korvale::agent {

namespace {

constexpr int Exists = 0;
constexpr int Missing = 1;
constexpr int StillRunning = -1;

} // namespace

FolderProbe::FolderProbe(std::chrono::milliseconds limit)
    : m_limit(limit)
{
}

FolderProbe::~FolderProbe()
{
    // The guard matters: m_child is -1 when idle, and kill with -1 would signal every process the
    // agent may signal.
    if (m_child > 0)
        ::kill(m_child, SIGKILL);
    forgetChild();
}

bool FolderProbe::FolderExists(std::string_view path)
{
    // While a child is pending, its own path stands and the one passed here is not looked at.
    if (m_child <= 0 && !start(path))
        return false;
    const int answer = waitForChild(std::chrono::steady_clock::now() + m_limit);
    if (answer == StillRunning)
        return false;
    forgetChild();
    return answer == Exists;
}

bool FolderProbe::start(std::string_view path)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        // The path mapping may itself read the folders of the mount, so it runs here as well.
        ::_exit(foundation::bkUtilLib::folderHelper().FolderExists(path) ? Exists : Missing);
    }
    m_child = child;
    // The descriptor turns readable when the child exits, so poll wakes at once.
    m_childDescriptor.reset(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)));
    return true;
}

int FolderProbe::waitForChild(std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        int status = 0;
        const pid_t reaped = ::waitpid(m_child, &status, WNOHANG);
        // A child ended by a signal also counts as Missing.
        if (reaped == m_child)
            return WIFEXITED(status) && WEXITSTATUS(status) == Exists ? Exists : Missing;
        if (reaped < 0 && errno != EINTR)
            return Missing;
        // Rounded up, so 0.3 ms left still polls for 1 ms instead of ending early as 0.
        const auto remaining =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (remaining.count() <= 0)
            return StillRunning;
        if (m_childDescriptor.isValid()) {
            pollfd descriptor{m_childDescriptor.get(), POLLIN, 0};
            ::poll(&descriptor, 1, static_cast<int>(remaining.count()));
        } else {
            // Without process descriptors (old kernels, strict sandboxes) look again shortly.
            std::this_thread::sleep_for(std::min(remaining, std::chrono::milliseconds(2)));
        }
    }
}

void FolderProbe::forgetChild()
{
    m_childDescriptor.reset();
    m_child = -1;
}

} // namespace korvale::agent
