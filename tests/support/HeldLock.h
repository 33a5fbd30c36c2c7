#pragma once

#include <filesystem>

#include <sys/types.h>

namespace korvale::testsupport {

/// An exclusive flock on a file or folder, held by a child process as `flock -x PATH sleep 600`
/// holds it, from construction until the object goes (the child is then killed).
class HeldLock final {
public:
    explicit HeldLock(const std::filesystem::path& path);
    ~HeldLock();
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    /// Whether the child took the lock.
    bool held() const { return m_held; }

private:
    pid_t m_child = -1;
    bool m_held = false;
};

} // namespace korvale::testsupport
