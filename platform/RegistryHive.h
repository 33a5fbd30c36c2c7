#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace korvale::platform {

/// One registry hive in the text layout of REGEDIT4 or of version 5 ("Windows Registry Editor
/// Version 5.00"), in UTF-8 or in UTF-16 with its byte-order mark: changed in memory and written
/// back whole in the layout, encoding and line breaks it was read in. A file that starts with
/// neither header is no hive; in one that does, lines are read leniently (whatever is readable is
/// kept, the rest dropped). Names ignore case and keep the spelling first written.
class RegistryHive final {
public:
    enum class Type { Text, Dword, Other };
    struct Value {
        std::string name; // empty for the key's default value
        Type type = Type::Text;
        std::string data; // Text: the text; Other: the file's data as written after '='
        std::uint32_t dword = 0;
    };

    /// A hive for the root key called `rootName` (HKEY_...), read from a file's bytes; an empty
    /// file is an empty hive.
    RegistryHive(std::string_view rootName, std::string_view bytes);

    /// Why the bytes read are no hive (their first line is neither header); empty when they are
    /// one. Such a hive holds nothing, and writing it would destroy what the file holds.
    std::error_code error() const { return m_error; }

    /// The file's bytes: the header, a blank line, then each key with its values. A new hive is
    /// REGEDIT4 in UTF-8 with LF line breaks.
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
        std::unordered_map<std::string, std::size_t> valueIndex; // folded name -> place in values
    };
    enum class Layout { Regedit4, Version5 };
    enum class Encoding { Utf8, Utf8Bom, Utf16LittleEndian, Utf16BigEndian };

    std::string decode(std::string_view bytes);
    void parse(std::string_view text);
    Key* findKey(const std::vector<std::string>& folded);
    const Key* findKey(const std::vector<std::string>& folded) const;
    Key& addKey(const std::vector<std::string>& path);
    void indexKey(std::size_t place);
    void rebuildIndex();
    static void indexValues(Key& key);
    static std::vector<std::string> foldAll(const std::vector<std::string>& parts);
    static bool startsWith(const std::vector<std::string>& path, const std::vector<std::string>& prefix);

    std::string m_rootName;
    std::vector<Key> m_keys;
    // The tree of the key paths, folded part by part, so that a hive of many or deep keys reads in
    // linear time. Node 0 is the root key.
    struct Node {
        std::unordered_map<std::string, std::size_t> children; // folded part -> node
        std::string spelling;                                  // the part as first written
        std::size_t key = static_cast<std::size_t>(-1);        // place in m_keys, if a key is here
    };
    const Node* findNode(const std::vector<std::string>& folded) const;
    std::vector<Node> m_nodes = std::vector<Node>(1);
    Layout m_layout = Layout::Regedit4;
    Encoding m_encoding = Encoding::Utf8;
    std::string m_lineBreak = "\n";
    std::string m_oddByte; // a UTF-16 file's last byte when its length is odd, kept as it was
    std::error_code m_error;
};

} // namespace korvale::platform
