#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvale::platform {

/// One registry hive in the REGEDIT4 text layout: parsed leniently (whatever is readable is kept,
/// the rest dropped), changed in memory and written back whole. Names ignore case and keep the
/// spelling first written.
class RegistryHive final {
public:
    enum class Type { Text, Dword, Other };
    struct Value {
        std::string name; // empty for the key's default value
        Type type = Type::Text;
        std::string data; // Text: the text; Other: the file's data as written after '='
        std::uint32_t dword = 0;
    };

    /// A hive for the root key called `rootName` (HKEY_...), read from a file's text.
    RegistryHive(std::string_view rootName, std::string_view text);

    /// The file text: "REGEDIT4", a blank line, then each key with its values.
    std::string serialize() const;

    /// A key path's parts, split at backslashes with empty parts dropped.
    static std::vector<std::string> splitPath(std::string_view keyPath);

    /// The value of a key, or null when key or value is missing.
    const Value* findValue(const std::vector<std::string>& keyPath, std::string_view name) const;
    /// Sets a value, creating its key; true when the hive changed.
    bool setValue(const std::vector<std::string>& keyPath, Value value);
    /// Removes a value; true when the hive changed.
    bool removeValue(const std::vector<std::string>& keyPath, std::string_view name);
    /// Removes a key and everything below it; true when the hive changed.
    bool removeKey(const std::vector<std::string>& keyPath);
    /// Names of the direct sub-keys of a key (also those only implied by deeper keys), in file order.
    std::vector<std::string> subKeys(const std::vector<std::string>& keyPath) const;

private:
    struct Key {
        std::vector<std::string> path;
        std::vector<std::string> folded;
        std::vector<Value> values;
    };

    void parse(std::string_view text);
    Key* findKey(const std::vector<std::string>& folded);
    const Key* findKey(const std::vector<std::string>& folded) const;
    Key& addKey(const std::vector<std::string>& path);
    static std::vector<std::string> foldAll(const std::vector<std::string>& parts);
    static bool startsWith(const std::vector<std::string>& path, const std::vector<std::string>& prefix);

    std::string m_rootName;
    std::vector<Key> m_keys;
};

} // namespace korvale::platform
