/*
 * Polls for an exclusive lock without blocking in the kernel, so that the deadline stays in force;
 * even a zero wait makes one attempt.
 */
#include "platform/FileLock.h"

#include <algorithm>
#include <cerrno>
#include <thread>

#include <sys/file.h>

#include "platform/FileError.h"

namespace korvale::platform {

std::error_code FileLock::lockExclusive(int fd, std::chrono::milliseconds wait)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + wait;
    // Short pauses first: the usual holder is a peer of ours that is done within milliseconds.
    std::chrono::milliseconds pause{1};
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return {};
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return {errno, std::generic_category()};
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            return make_error_code(FileError::BeingChanged);
        // Pauses run 1, 2, 4, 8, 16, 32 and then 50 ms, as 64 is capped; the last is cut to the
        // time left.
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds{50});
    }
}

} // namespace korvale::platform
