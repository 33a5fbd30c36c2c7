#pragma once

#include <filesystem>

#include "platform/FileDescriptor.h"

namespace korvale::platform {

/// One holder at a time, across processes, of a lock file: a POSIX record lock, so the kernel names
/// the holder, and the lock goes with the holder's end, so a crashed holder never blocks the next.
/// Record locks belong to the process: keep one object per file per process.
class InstanceLock final {
public:
    /// What acquire() found.
    enum class Result {
        Acquired,      ///< this object holds the lock until it goes
        HeldElsewhere, ///< another process holds it; holder() names it
        Unavailable,   ///< the file cannot be opened or locked; nobody can be told apart
    };

    explicit InstanceLock(std::filesystem::path file);
    /// Releases the lock when held.
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    /// Takes the lock, creating the file (owner-only) when missing; a link in its place is refused.
    Result acquire();

    /// Lets go of the lock (nothing when not held); the next acquire() may take it again.
    void release();

    /// The id of the process that held the lock when acquire() last found it held elsewhere; 0
    /// when there was none or the kernel could not name it (a holder in another pid namespace).
    int holder() const { return m_holder; }

private:
    std::filesystem::path m_file;
    FileDescriptor m_descriptor;
    int m_holder = 0;
};

} // namespace korvale::platform
