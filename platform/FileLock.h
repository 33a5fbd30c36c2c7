#pragma once

#include <chrono>
#include <system_error>

namespace korvale::platform {

/// Exclusive advisory locks (flock) waited for a bounded time, so that another program holding a
/// lock, by mistake or on purpose, cannot freeze Korvale.
class FileLock final {
public:
    FileLock() = delete;

    /// How long a writer waits for a lock before it reports that the file is being changed.
    static constexpr std::chrono::milliseconds kWait{1500};

    /// Locks the open file `fd` exclusively, waiting at most `wait`; FileError::BeingChanged when
    /// another holder keeps it that long, the system's reason when it cannot be locked at all.
    static std::error_code lockExclusive(int fd, std::chrono::milliseconds wait = kWait);
};

} // namespace korvale::platform
