#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

#include <sys/types.h>

namespace korvale::platform {

/// Whole-file reads and locked, atomic read-modify-write replacement of small text files, so
/// readers in other processes always see a complete file and concurrent writers lose nothing.
/// A file that is a symbolic link is read and replaced at its target, so the link stays a link.
class AtomicFile final {
public:
    AtomicFile() = delete;

    /// The largest file read or replaced. Settings with every test and action filled in take about
    /// 6 KB and Korvale's hives less: 1 MiB is far above any real one, and small enough that a start,
    /// which rereads the settings file for every value, stays well under a second at the bound.
    static constexpr std::size_t kMaxSize = 1024 * 1024;

    /// What an update does with the current content (nothing when the file is missing): the new
    /// content, or nothing to leave the file untouched.
    using Change = std::function<std::optional<std::string>(const std::optional<std::string>& current)>;

    /// The whole content of a file, or nothing when it cannot be read, is no regular file or holds
    /// more than kMaxSize bytes.
    static std::optional<std::string> read(const std::filesystem::path& file);

    /// Applies `change` under an exclusive advisory lock on `<file>.lock`, writing the result to a
    /// temporary file in the same folder and renaming it over `file`. A new file gets `newFileMode`
    /// (less the umask); an existing file keeps its mode. Temporary files that a writer killed
    /// part-way left behind are removed first. False when any step fails, and without a change when
    /// the file exists but cannot be read or the new content would be too large (EFBIG beyond kMaxSize).
    static bool update(const std::filesystem::path& file, mode_t newFileMode, const Change& change);
    /// The same, giving the system's reason when it fails (cleared on success).
    static bool update(const std::filesystem::path& file, mode_t newFileMode, const Change& change,
                       std::error_code& error);

    /// The points of a replacement at which a test may stop the writing process.
    enum class Step { TemporaryCreated, TemporaryWritten, Renamed, FolderSynced };
    using StepHook = void (*)(Step step, const std::filesystem::path& file);
    /// Test hook: called at each step of every replacement in this process, with the file being
    /// replaced (a link's target); nullptr removes it.
    static void setStepHook(StepHook hook);
};

} // namespace korvale::platform
