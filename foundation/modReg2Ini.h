#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Registry-shaped access to the settings: the maker's machine keys live in Settings.ini files
// below the common application data folder, every other key in the registry.
namespace korvale::foundation::modReg2Ini {

/// Where a mapped key lives.
struct IniLocation {
    bool Mapped = false; // false: the key goes to the registry
    std::string Folder;  // below {common application data}\Brenmark, empty for the bare root
    std::string Section; // INI section
    std::string File;    // Windows path of the Settings.ini file
};

/// Where a key path of a root key is kept.
IniLocation MapKey(std::int32_t hKey, std::string_view keyPath);

/// The stored number, else Default; an empty key path gives 0.
std::int32_t GetLong(std::int32_t hKey, std::string_view keyPath, std::string_view valueName,
                     std::int32_t defaultValue);
/// The stored text, else Default; an empty key path gives the empty text.
std::string GetString(std::int32_t hKey, std::string_view keyPath, std::string_view valueName,
                      std::string_view defaultValue);
/// Stores a number; a value equal to Default removes it. True when written.
bool SetLong(std::int32_t hKey, std::string_view keyPath, std::string_view valueName, std::int32_t value,
             std::int32_t defaultValue);
/// Stores a text; a value equal to Default (case counts) removes it. True when written.
bool SetString(std::int32_t hKey, std::string_view keyPath, std::string_view valueName, std::string_view value,
               std::string_view defaultValue);
/// Writes Key=Value into Section of FileName, or deletes the key when Value equals DeleteIf.
bool WriteIniValue(std::string_view section, std::string_view key, std::string_view value, std::string_view fileName,
                   std::string_view deleteIf);

} // namespace korvale::foundation::modReg2Ini
