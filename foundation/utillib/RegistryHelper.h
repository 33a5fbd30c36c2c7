#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvale::foundation::bkUtilLib {

/// Registry and INI reads and writes; every failure is silent.
class RegistryHelper final {
public:
    /// A private-profile text value of the INI file File (Windows path), or Default.
    std::string ReadIniString(std::string_view section, std::string_view key, std::string_view defaultValue,
                              std::string_view file) const;
    /// A registry number, or Default when missing.
    std::int32_t ReadRegLong(std::int32_t root, std::string_view keyPath, std::string_view valueName,
                             std::int32_t defaultValue) const;
    /// A registry text, or Default when missing.
    std::string ReadRegString(std::int32_t root, std::string_view keyPath, std::string_view valueName,
                              std::string_view defaultValue) const;
    /// Writes a registry number (creating the key).
    void WriteRegLong(std::int32_t root, std::string_view keyPath, std::string_view valueName, std::int32_t value,
                      std::int32_t defaultValue) const;
    /// Writes a registry text (creating the key).
    void WriteRegString(std::int32_t root, std::string_view keyPath, std::string_view valueName, std::string_view value,
                        std::string_view defaultValue) const;
};

} // namespace korvale::foundation::bkUtilLib
