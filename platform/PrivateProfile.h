#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korvale::platform {

/// Private-profile (INI) files with the Windows semantics the program relies on. Files are in the
/// ANSI code page (Windows-1252) unless they are UTF-8 (a BOM, or valid UTF-8 beyond ASCII);
/// texts in and out are UTF-8. Paths are host paths.
class PrivateProfile final {
public:
    PrivateProfile() = delete;

    /// The value of a key, or `defaultValue` without its trailing spaces when the file, section or key is missing.
    static std::string readString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                  const std::filesystem::path& file);
    /// The Windows integer read: missing or empty gives the default, text without a number gives 0.
    static std::int32_t readInt(std::string_view section, std::string_view key, std::int32_t defaultValue,
                                const std::filesystem::path& file);
    /// Writes a value (nothing deletes the key); creates file and section, keeps every other line.
    /// While a ProfileBatch gathers this thread's writes, the write joins it and gives true.
    static bool writeString(std::string_view section, std::string_view key, std::optional<std::string_view> value,
                            const std::filesystem::path& file);
};

} // namespace korvale::platform
