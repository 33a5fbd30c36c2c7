#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <sys/types.h>

namespace korvale::platform {

/// Whole-file reads and locked, atomic read-modify-write replacement of small text files, so
/// readers in other processes always see a complete file and concurrent writers lose nothing.
/// A file that is a symbolic link is read and replaced at its target, so the link stays a link.
/// A file whose mode grants no write is never replaced, whoever asks, root included.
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

    /// One file's part of a change of several files: as Change, and setting `refusal` fails the
    /// whole change with that reason (a content that must not be replaced), writing nothing.
    struct Update {
        std::filesystem::path file;
        mode_t newFileMode;
        std::function<std::optional<std::string>(const std::optional<std::string>& current, std::error_code& refusal)>
            change;
    };

    /// Which file could not be written, and why.
    struct Failure {
        std::filesystem::path file;
        std::error_code error;
    };

    /// The whole content of a file, or nothing when it cannot be read, is no regular file or holds
    /// more than kMaxSize bytes. A change of several files that a killed writer left part-way is
    /// completed first.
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

    /// Applies every update as one change: each file under its lock, and either every file that
    /// changes is replaced or none is, also when the writer is killed part-way (the next reader or
    /// writer of any of them completes it). Nothing when all went well, else the file that failed.
    static std::optional<Failure> updateTogether(const std::vector<Update>& updates);

    /// The points of a replacement at which a test may stop the writing process. A change of
    /// several files also notes, for each, where its intent is, commits that intent, and finishes.
    enum class Step { TemporaryCreated, TemporaryWritten, PendingNoted, Committed, Renamed, FolderSynced, Finished };
    using StepHook = void (*)(Step step, const std::filesystem::path& file);
    /// Test hook: called at each step of every replacement in this process, with the file being
    /// replaced (a link's target; the first file for the steps of a whole change); nullptr removes it.
    static void setStepHook(StepHook hook);
};

} // namespace korvale::platform
