#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <sys/types.h>

namespace platform {

/// Whole-file reads and locked, atomic read-modify-write replacement of small text files, so
/// readers in other processes always see a complete file and concurrent writers lose nothing.
class AtomicFile final {
public:
    AtomicFile() = delete;

    /// What an update does with the current content (nothing when the file is missing): the new
    /// content, or nothing to leave the file untouched.
    using Change = std::function<std::optional<std::string>(const std::optional<std::string>& current)>;

    /// The whole content of a file, or nothing when it cannot be read.
    static std::optional<std::string> read(const std::filesystem::path& file);

    /// Applies `change` under an exclusive advisory lock on `<file>.lock`, writing the result to a
    /// temporary file in the same folder and renaming it over `file`. A new file gets `newFileMode`
    /// (less the umask); an existing file keeps its mode. False when any step fails.
    static bool update(const std::filesystem::path& file, mode_t newFileMode, const Change& change);
};

} // namespace platform
