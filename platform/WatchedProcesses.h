#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/FileDescriptor.h"

namespace korvale::platform {

/// A few processes watched through handles on their descriptor tables (/proc/<pid>/fd), each opened
/// once when the watch starts: tells which of them holds a socket without opening anything per
/// question, and a handle keeps naming its own process, so a later process that gets the same id
/// is never taken for it.
class WatchedProcesses final {
public:
    WatchedProcesses() = default;
    ~WatchedProcesses();
    WatchedProcesses(const WatchedProcesses&) = delete;
    WatchedProcesses& operator=(const WatchedProcesses&) = delete;

    /// Watches exactly these processes from now on: handles of processes still named are kept,
    /// the others closed; ids of 0 and below, and processes that cannot be opened, are left out.
    void watch(const std::vector<std::int32_t>& processIds);

    /// The ids of the processes being watched, in the order they were named.
    std::vector<std::int32_t> processIds() const;

    /// The watched process that holds the socket with that inode; none when no watched process
    /// (still running) does.
    std::optional<std::int32_t> holderOf(std::uint64_t socketInode) const;

private:
    struct Watched {
        std::int32_t processId = 0;
        FileDescriptor table; // its /proc/<pid>/fd directory
    };
    std::vector<Watched> m_watched;
};

} // namespace korvale::platform
