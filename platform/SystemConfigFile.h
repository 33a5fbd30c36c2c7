#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace korvale::platform {

/// Configuration files of other programs under /etc, which anyone with the right to write there may
/// have made a FIFO, a device, a link or a huge file: read only when regular and small, without
/// blocking; replaced whole under a lock on their folder, so no lock file is ever left beside them.
/// Every path lies inside a root folder (/ on a real system) and its links are resolved as if that
/// root were /: an absolute link target never leads out of it. A root other than / needs openat2
/// (Linux 5.6); without it nothing under that root can be opened.
class SystemConfigFile final {
public:
    SystemConfigFile() = delete;

    /// More than this is no configuration file we edit or trust.
    static constexpr std::size_t kMaxSize = 1024 * 1024;
    /// How long an update waits for another program's lock on the folder before giving up.
    static constexpr std::chrono::milliseconds kLockWait{2000};

    /// What reading a file gave.
    struct Content {
        enum class State { Missing, Read, Unreadable };
        State state = State::Missing;
        std::string text; // when Read
        bool read() const { return state == State::Read; }
    };

    /// What an update does with a link in the file's place.
    enum class Links {
        Follow,  ///< the file it names is edited, in its own folder
        Replace, ///< the link itself is replaced by a file
    };

    /// How an update ended.
    enum class Outcome { Done, Busy, Failed };

    /// The text of `file` (under `root`); Unreadable for anything but a regular file of at most
    /// kMaxSize bytes.
    static Content read(const std::filesystem::path& root, const std::filesystem::path& file);
    /// Whether `file` (under `root`) is there, a link that leads nowhere included.
    static bool present(const std::filesystem::path& root, const std::filesystem::path& file);
    /// The names in `folder` (under `root`) of everything but folders, in no particular order.
    static std::vector<std::string> fileNames(const std::filesystem::path& root, const std::filesystem::path& folder);

    /// What an update makes of the current text (nothing when the file is missing): the new text,
    /// or nothing to leave the file as it is.
    using Change = std::function<std::optional<std::string>(const std::optional<std::string>& current)>;

    /// Applies `change` under an exclusive lock on the file's folder, made when missing, and renames
    /// a new file over it. An existing file keeps its mode and owner, a new one gets `newFileMode`.
    /// Busy when another program holds the lock for longer than kLockWait; then nothing is changed.
    static Outcome update(const std::filesystem::path& root, const std::filesystem::path& file, mode_t newFileMode,
                          Links links, const Change& change);
};

} // namespace korvale::platform
