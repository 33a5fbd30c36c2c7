#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <sys/types.h>

namespace korvale::platform {

/// Configuration files of other programs under /etc, which anyone with the right to write there may
/// have made a FIFO, a device, a link or a huge file: read only when regular and small, without
/// blocking; replaced whole under a lock on their folder, so no lock file is ever left beside them.
class SystemConfigFile final {
public:
    SystemConfigFile() = delete;

    /// More than this is no configuration file we edit or trust.
    static constexpr std::size_t kMaxSize = 1024 * 1024;

    /// What reading a file gave.
    struct Content {
        enum class State { Missing, Read, Unreadable };
        State state = State::Missing;
        std::string text; // when Read
        bool read() const { return state == State::Read; }
    };

    /// The file's text; Unreadable for anything but a regular file of at most kMaxSize bytes.
    static Content read(const std::filesystem::path& file);

    /// What an update makes of the current text (nothing when the file is missing): the new text,
    /// or nothing to leave the file as it is.
    using Change = std::function<std::optional<std::string>(const std::optional<std::string>& current)>;

    /// Applies `change` under an exclusive lock on the file's folder and renames a new file over it.
    /// A link is followed to the file it names, which is replaced in its own folder; an existing file
    /// keeps its mode and owner, a new one gets `newFileMode`. False when any step fails.
    static bool update(const std::filesystem::path& file, mode_t newFileMode, const Change& change);
};

} // namespace korvale::platform
