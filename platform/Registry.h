#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/RootKey.h"

namespace korvale::platform {

/// The registry: one hive file per root key under <prefix>/registry (REGEDIT4 text, or an export of
/// the registry editor), read anew on every call and replaced atomically under a lock on every
/// write; one that cannot be read is never replaced. Key paths and value names ignore case.
class Registry final {
public:
    Registry() = delete;

    /// Text value, or nothing when the hive, key or value is missing or not text.
    static std::optional<std::string> readString(RootKey root, std::string_view keyPath, std::string_view valueName);
    /// DWORD value, or nothing when missing or not a DWORD.
    static std::optional<std::uint32_t> readDword(RootKey root, std::string_view keyPath, std::string_view valueName);
    /// Writes a text value, creating the key; false when the hive cannot be written.
    static bool writeString(RootKey root, std::string_view keyPath, std::string_view valueName, std::string_view value);
    /// Writes a DWORD value, creating the key; false when the hive cannot be written.
    static bool writeDword(RootKey root, std::string_view keyPath, std::string_view valueName, std::uint32_t value);
    /// Removes one value; true when it is gone afterwards.
    static bool deleteValue(RootKey root, std::string_view keyPath, std::string_view valueName);
    /// Removes a key with its values and sub-keys; true when it is gone afterwards.
    static bool deleteKey(RootKey root, std::string_view keyPath);
    /// Names of the direct sub-keys of a key, in file order.
    static std::vector<std::string> subKeys(RootKey root, std::string_view keyPath);
    /// The hive file that holds a root key.
    static std::filesystem::path hiveFile(RootKey root);
};

} // namespace korvale::platform
