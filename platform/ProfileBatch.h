#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/ThreadBatch.h"

namespace korvale::platform {

/// Gathers the private-profile writes this thread makes while it lives, so that one user action
/// replaces each file once: a kill at any moment leaves the old or the new file whole. The file
/// written is byte for byte what the same writes made one by one would leave. Reads in the
/// meantime see the stored file. What is not committed is dropped when the batch goes.
class ProfileBatch final : public ThreadBatch<ProfileBatch> {
public:
    /// Why a file could not be written.
    struct Failure {
        std::filesystem::path file;
        std::error_code error;
    };

    /// Ends gathering and writes every file that changes, each replaced once, in the order of its
    /// first write; nothing when all went well, else the first file that failed (the files after it are not written).
    std::optional<Failure> commit();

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
