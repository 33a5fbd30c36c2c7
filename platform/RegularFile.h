#pragma once

#include <filesystem>
#include <system_error>

#include <sys/types.h>

namespace korvale::platform {

/// Opening the files Korvale keeps (settings, hives, their locks, logs, traces) so that a FIFO or
/// a device put in a file's place can neither block the program nor be written to.
class RegularFile final {
public:
    RegularFile() = delete;

    /// Opens `file` with `flags` (and `mode` when it is created) without waiting for a FIFO's peer
    /// or a device; the descriptor, or -1 with `error` set when it cannot be opened or is no
    /// regular file (FileError::NotARegularFile, or the system's reason).
    static int open(const std::filesystem::path& file, int flags, mode_t mode, std::error_code& error);
};

} // namespace korvale::platform
