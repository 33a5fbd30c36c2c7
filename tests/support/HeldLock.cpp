#include "tests/support/HeldLock.h"

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvale::testsupport {

HeldLock::HeldLock(const std::filesystem::path& path)
{
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0)
        return;
    m_child = ::fork();
    if (m_child == 0) {
        // Only async-signal-safe calls: the test process may have threads. A test that dies takes
        // its lock holder with it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const char taken = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? '1' : '0';
        if (::write(ready[1], &taken, 1) != 1 || taken != '1')
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char taken = '0';
    while (m_child > 0 && ::read(ready[0], &taken, 1) < 0) {}
    ::close(ready[0]);
    m_held = taken == '1';
}

HeldLock::~HeldLock()
{
    if (m_child <= 0)
        return;
    ::kill(m_child, SIGKILL);
    int status = 0;
    ::waitpid(m_child, &status, 0);
}

} // namespace korvale::testsupport
