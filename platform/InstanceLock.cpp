/*
 * Holds a write lock on a whole lock file: acquire() opens the file once, tries the lock without
 * waiting and, when refused, asks the kernel for the holder; the lock then lasts until release()
 * or the destructor closes m_descriptor.
 */
#include "platform/InstanceLock.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvale::platform {

namespace {

struct flock wholeFile(short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    // Length 0 reaches to the end of the file however long it grows, so an empty file can be
    // locked.
    lock.l_len = 0;
    return lock;
}

} // namespace

InstanceLock::InstanceLock(std::filesystem::path file)
    : m_file(std::move(file))
{
}

// Closing the descriptor drops the record lock with it.
InstanceLock::~InstanceLock() = default;

InstanceLock::Result InstanceLock::acquire()
{
    m_holder = 0;
    if (!m_descriptor.isValid()) {
        m_descriptor.reset(::open(m_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        struct stat status {};
        if (!m_descriptor.isValid() || ::fstat(m_descriptor.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
            m_descriptor.reset();
            return Result::Unavailable;
        }
    }
    // The holder may end between the attempt and the question who holds it: then try again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        struct flock lock = wholeFile(F_WRLCK);
        if (::fcntl(m_descriptor.get(), F_SETLK, &lock) == 0)
            return Result::Acquired;
        if (errno != EACCES && errno != EAGAIN)
            return Result::Unavailable;
        // F_GETLK overwrites probe with the lock in the way, or sets only l_type to F_UNLCK when
        // there is none by now.
        struct flock probe = wholeFile(F_WRLCK);
        if (::fcntl(m_descriptor.get(), F_GETLK, &probe) != 0)
            return Result::Unavailable;
        if (probe.l_type != F_UNLCK) {
            m_holder = probe.l_pid > 0 ? probe.l_pid : 0;
            return Result::HeldElsewhere;
        }
    }
    return Result::Unavailable;
}

void InstanceLock::release()
{
    m_descriptor.reset();
}

} // namespace korvale::platform
