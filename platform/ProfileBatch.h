#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/ThreadBatch.h"

namespace korvale::platform {

/// Gathers the private-profile writes this thread makes while it lives, so that one user action
/// replaces each file once: a kill at any moment leaves the old or the new file whole. The file
/// written is byte for byte what the same writes made one by one would leave. Reads in the
/// meantime see the stored file. What is not committed is dropped when the batch goes.
class ProfileBatch final : public ThreadBatch<ProfileBatch> {
public:
    /// Which file could not be written, and why.
    using Failure = AtomicFile::Failure;

    /// Ends gathering and writes every file that changes as one change, each replaced once: all
    /// of them or none; nothing when all went well, else the file that failed.
    std::optional<Failure> commit();

    /// Ends gathering and hands over the replacements the gathered writes make, in the order of
    /// each file's first write, for a caller that writes them together with other files.
    std::vector<AtomicFile::Update> take();

    /// Adds a write of `file` (no value deletes the key); the caller has checked the names and the value.
    void add(std::string_view section, std::string_view key, std::optional<std::string_view> value,
             const std::filesystem::path& file);

private:
    struct Write {
        std::string section;
        std::string key;
        std::optional<std::string> value;
    };

    std::vector<std::pair<std::filesystem::path, std::vector<Write>>> m_files;
};

} // namespace korvale::platform
