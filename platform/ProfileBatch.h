#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace platform {

/// Gathers the private-profile writes this thread makes while it lives, so that one user action
/// replaces each file once: a kill at any moment leaves the old or the new file whole. The file
/// written is byte for byte what the same writes made one by one would leave. Reads in the
/// meantime see the stored file. What is not committed is dropped when the batch goes.
class ProfileBatch final {
public:
    /// Why a file could not be written.
    struct Failure {
        std::filesystem::path file;
        std::error_code error;
    };

    /// Starts gathering this thread's writes (an enclosing batch gathers again once this one ends).
    ProfileBatch();
    ~ProfileBatch();
    ProfileBatch(const ProfileBatch&) = delete;
    ProfileBatch& operator=(const ProfileBatch&) = delete;

    /// Ends gathering and writes every file that changes, each replaced once, in the order of its
    /// first write; nothing when all went well, else the first file that failed (the files after it are not written).
    std::optional<Failure> commit();

    /// The batch gathering this thread's writes, or nullptr.
    static ProfileBatch* active();
    /// Adds a write of `file` (no value deletes the key); the caller has checked the names and the value.
    void add(std::string_view section, std::string_view key, std::optional<std::string_view> value,
             const std::filesystem::path& file);

private:
    struct Write {
        std::string section;
        std::string key;
        std::optional<std::string> value;
    };

    void end();

    std::vector<std::pair<std::filesystem::path, std::vector<Write>>> m_files;
    ProfileBatch* m_enclosing = nullptr;
    bool m_gathering = true;
};

} // namespace platform
