/*
 * Turns the text of a registry export into a list of keys with their values, lets callers look up
 * and change them, and writes the whole list back as text. The constructor decodes the bytes to
 * UTF-8, checks the first line and hands the text to the parser, which fills m_keys in file order.
 * Lookups fold the names and walk the tree in m_nodes, which holds places in m_keys; each key
 * likewise has an index of places in its values. Removing an element shifts the places behind it,
 * so removals rebuild the index concerned. Writing walks m_keys and reuses the layout, line break
 * and encoding noted while reading.
 */
#include "platform/RegistryHive.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <unordered_set>
#include <utility>

#include "platform/CaseFold.h"
#include "platform/TextScan.h"
#include "platform/Utf16.h"

namespace korvale::platform {

namespace {

// A quoted text starting at text[pos] == '"'. Besides REGEDIT4's \\ and \", line breaks are
// escaped as \n and \r so that no value can split a line of the file.
std::optional<std::string> readQuoted(std::string_view text, std::size_t& pos)
{
    std::string out;
    // The first step skips the opening quote. On success pos ends just past the closing quote,
    // where the caller goes on reading; text that runs out before a closing quote gives nullopt.
    for (++pos; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '"') {
            ++pos;
            return out;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++pos == text.size())
            return std::nullopt;
        switch (text[pos]) {
        case '\\':
        case '"':
            out += text[pos];
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            // An unknown escape keeps its backslash: \t is read as a backslash and a t. quoted()
            // then writes \\t, which reads back as the same two characters.
            out += '\\';
            out += text[pos];
        }
    }
    return std::nullopt;
}

// The inverse of readQuoted: the four characters escaped here are the ones it decodes. The
// backslash has to be among them, or the text C:\new would come back with a line break in place of
// \n.
std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out + "\"";
}

std::optional<std::uint32_t> parseDword(std::string_view digits)
{
    // Eight hex digits fill 32 bits exactly, so the shift below cannot lose any. Shorter numbers
    // are accepted: "1f" gives 1, then 1 * 16 + 15 = 31. Nine digits are refused even if the first
    // is a zero.
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : digits) {
        const int digit = TextScan::digitValue(c, 16);
        if (digit < 0)
            return std::nullopt;
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return value;
}

// REGEDIT4's binary-like types: "hex:" or "hex(<type>):" before the bytes.
std::optional<std::size_t> hexTypeLength(std::string_view data)
{
    // The result is the offset of the first byte after the colon: 4 for "hex:00" and 7 for
    // "hex(7):00". Requiring four characters makes data[3] readable below; empty parentheses or a
    // non-hex type give nullopt.
    if (data.size() < 4 || !CaseFold::equal(data.substr(0, 3), "hex"))
        return std::nullopt;
    std::size_t pos = 3;
    if (data[pos] == '(') {
        const std::size_t close = data.find(')', pos);
        if (close == std::string_view::npos || close == pos + 1)
            return std::nullopt;
        for (std::size_t i = pos + 1; i < close; ++i) {
            if (TextScan::digitValue(data[i], 16) < 0)
                return std::nullopt;
        }
        pos = close + 1;
    }
    if (pos == data.size() || data[pos] != ':')
        return std::nullopt;
    return pos + 1;
}

// Only hex digits, commas and blanks follow the type: such data can never end in a backslash or
// read as another type, so it is written back as one line that reads the same.
bool isHexData(std::string_view data)
{
    const std::optional<std::size_t> start = hexTypeLength(data);
    // A type with no bytes after it, such as "hex:", passes: the loop then has nothing to reject.
    if (!start)
        return false;
    for (const char c : data.substr(*start)) {
        if (TextScan::digitValue(c, 16) < 0 && c != ',' && c != ' ' && c != '\t')
            return false;
    }
    return true;
}

constexpr std::string_view kRegedit4Header = "REGEDIT4";
constexpr std::string_view kVersion5Header = "Windows Registry Editor Version 5.00";

class HiveErrorCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "registry hive"; }
    std::string message(int) const override
    {
        return "Not a registry file (its first line is neither REGEDIT4 nor Windows Registry Editor Version 5.00)";
    }
};

// An error_code refers to its category by address, and categories compare equal only if they are
// the same object, so this single instance has to outlive the errors that use it.
const HiveErrorCategory hiveErrors;

// The lines are views into text, which must outlive them. Breaking at the line feed alone leaves a
// carriage return at the end of a CRLF line. A final line feed adds no empty line: "a\nb\n" gives
// "a" and "b".
std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t lineBreak = text.find('\n', pos);
        const std::size_t end = lineBreak == std::string_view::npos ? text.size() : lineBreak;
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return lines;
}

} // namespace

RegistryHive::RegistryHive(std::string_view rootName, std::string_view bytes)
    : m_rootName(rootName)
{
    // Decoding comes first because the header can only be compared once the text is UTF-8 without
    // its mark. The header and the parser's lines are views into this string, while the keys and
    // values take copies.
    const std::string text = decode(bytes);
    const std::size_t first = text.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string::npos) {
        // Nothing to keep: written as a new hive.
        m_encoding = Encoding::Utf8;
        m_oddByte.clear();
        return;
    }
    const std::size_t lineFeed = text.find('\n', first);
    // Blank lines before the header are skipped, and a file without any line feed is all header.
    const std::string_view header = TextScan::trim(
        std::string_view(text).substr(first, lineFeed == std::string::npos ? lineFeed : lineFeed - first));
    if (CaseFold::equal(header, kRegedit4Header)) {
        m_layout = Layout::Regedit4;
    } else if (CaseFold::equal(header, kVersion5Header)) {
        m_layout = Layout::Version5;
    } else {
        // Returning before the parser runs leaves the hive without keys; the non-zero code is what
        // makes the error test true.
        m_error = std::error_code(1, hiveErrors);
        return;
    }
    // The header's own line ending decides for the whole file, so a file with mixed endings is
    // written back with this one throughout.
    if (lineFeed != std::string::npos && lineFeed > 0 && text[lineFeed - 1] == '\r')
        m_lineBreak = "\r\n";
    parse(text);
}

// The file's text as UTF-8, remembering how to encode it again.
std::string RegistryHive::decode(std::string_view bytes)
{
    if (std::optional<Utf16::MarkedText> marked = Utf16::decodeMarked(bytes)) {
        m_encoding = marked->bigEndian ? Encoding::Utf16BigEndian : Encoding::Utf16LittleEndian;
        m_oddByte = std::move(marked->oddByte);
        return std::move(marked->utf8);
    }
    if (bytes.starts_with(TextScan::Bom)) {
        m_encoding = Encoding::Utf8Bom;
        // The mark is taken off so that it does not become part of the header line; serialize()
        // puts it back.
        bytes.remove_prefix(TextScan::Bom.size());
    }
    return std::string(bytes);
}

std::vector<std::string> RegistryHive::splitPath(std::string_view keyPath)
{
    std::vector<std::string> parts;
    std::size_t pos = 0;
    while (pos <= keyPath.size()) {
        std::size_t end = keyPath.find('\\', pos);
        if (end == std::string_view::npos)
            end = keyPath.size();
        if (end > pos)
            parts.emplace_back(keyPath.substr(pos, end - pos));
        pos = end + 1;
    }
    return parts;
}

// Part i of the result is the folded form of part i of the input. indexKey() and subKeys() rely on
// this when they use one position in both lists.
std::vector<std::string> RegistryHive::foldAll(const std::vector<std::string>& parts)
{
    std::vector<std::string> folded;
    folded.reserve(parts.size());
    for (const std::string& part : parts)
        folded.push_back(CaseFold::fold(part));
    return folded;
}

// Compares whole parts, so Soft is no prefix of Software, while a path is a prefix of itself. Both
// sides must already be folded. The length test has to come first, since std::equal reads as many
// parts of path as prefix has.
bool RegistryHive::startsWith(const std::vector<std::string>& path, const std::vector<std::string>& prefix)
{
    return path.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

// Goes line by line with the key of the last header as the current one. Value lines before the
// first header, or under a header that was dropped, have no current key and are skipped. A value
// that cannot be read is left out without ending its key.
void RegistryHive::parse(std::string_view text)
{
    const std::vector<std::string_view> lines = splitLines(text);
    const std::string rootFolded = CaseFold::fold(m_rootName);
    Key* current = nullptr;
    std::size_t currentIndex = 0;

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = TextScan::trim(lines[i]);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            std::vector<std::string> parts = splitPath(line.substr(1, line.size() - 2));
            current = nullptr;
            // Keys of another root do not belong in this hive and are dropped.
            if (parts.empty() || CaseFold::fold(parts.front()) != rootFolded)
                continue;
            // Paths are stored without the root's name, which serialize() adds again. A header
            // naming just the root leaves an empty path.
            parts.erase(parts.begin());
            const std::vector<std::string> folded = foldAll(parts);
            // A header that repeats an earlier key, in whatever case, goes on filling that key
            // instead of making a second one.
            current = findKey(folded);
            if (!current)
                current = &addKey(parts);
            currentIndex = static_cast<std::size_t>(current - m_keys.data());
            continue;
        }
        if (!current || line.empty() || (line.front() != '"' && line.front() != '@'))
            continue;

        Value value;
        std::size_t pos = 0;
        // The name stays empty for @, which marks the key's default value.
        if (line.front() == '@') {
            pos = 1;
        } else {
            std::optional<std::string> name = readQuoted(line, pos);
            if (!name)
                continue;
            value.name = std::move(*name);
        }
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
            ++pos;
        if (pos == line.size() || line[pos] != '=')
            continue;
        std::string_view data = TextScan::trim(line.substr(pos + 1));
        if (data.empty() || data == "-")
            continue;
        if (data.front() == '"') {
            std::size_t end = 0;
            std::optional<std::string> textValue = readQuoted(data, end);
            // After the closing quote only blanks may follow; otherwise the value is dropped.
            if (!textValue || !TextScan::trim(data.substr(end)).empty())
                continue;
            value.type = Type::Text;
            value.data = std::move(*textValue);
        } else if (data.size() >= 6 && CaseFold::fold(data.substr(0, 6)) == "dword:") {
            const std::optional<std::uint32_t> number = parseDword(TextScan::trim(data.substr(6)));
            if (!number)
                continue;
            value.type = Type::Dword;
            value.dword = *number;
        } else if (hexTypeLength(data)) {
            // Types we do not read (binary, expandable, multi-string) are kept as written; a
            // backslash ending a line continues them on the next one.
            std::string joined;
            std::string_view piece = data;
            for (;;) {
                const bool continued = !piece.empty() && piece.back() == '\\';
                if (continued)
                    piece.remove_suffix(1);
                joined += piece;
                // A continuation cut off by the end of the file ends the value there.
                if (!continued || i + 1 == lines.size())
                    break;
                // Advancing i here uses up the continuation line, so the outer loop does not read
                // it as a line of its own. For example, "hex:01,\" followed by "02" joins to
                // "hex:01,02".
                piece = TextScan::trim(lines[++i]);
            }
            // Checked only after joining, because a bad character may sit on any of the continued
            // lines.
            if (!isHexData(joined))
                continue;
            value.type = Type::Other;
            value.data = TextScan::trim(joined);
        } else {
            continue;
        }
        current = &m_keys[currentIndex];
        // values.size() is the place the new value takes if it is pushed below. try_emplace leaves
        // an existing entry alone, so that entry still points at the earlier value.
        const auto [existing, added] =
            current->valueIndex.try_emplace(CaseFold::fold(value.name), current->values.size());
        if (added) {
            current->values.push_back(std::move(value));
        } else {
            // A later line for the same name wins, as an import of the file would have it.
            Value& earlier = current->values[existing->second];
            // The spelling is copied over before the assignment replaces the earlier value, which
            // also keeps its position in the file.
            value.name = earlier.name;
            earlier = std::move(value);
        }
    }
}

std::string RegistryHive::serialize() const
{
    std::string out(m_layout == Layout::Version5 ? kVersion5Header : kRegedit4Header);
    out += m_lineBreak + m_lineBreak;
    for (const Key& key : m_keys) {
        out += "[" + m_rootName;
        for (const std::string& part : key.path)
            out += "\\" + part;
        out += "]" + m_lineBreak;
        for (const Value& value : key.values) {
            // An empty name is written as @, the form the parser reads as the default value.
            out += value.name.empty() ? std::string("@") : quoted(value.name);
            out += '=';
            switch (value.type) {
            case Type::Text:
                out += quoted(value.data);
                break;
            case Type::Dword: {
                char digits[16];
                // "dword:" and eight digits take 14 characters and the terminator one more, which
                // fits in 16. The number 31 becomes dword:0000001f.
                std::snprintf(digits, sizeof digits, "dword:%08x", static_cast<unsigned>(value.dword));
                out += digits;
                break;
            }
            case Type::Other:
                out += value.data;
                break;
            }
            out += m_lineBreak;
        }
        out += m_lineBreak;
    }
    // The text is built in UTF-8 throughout and converted once at the end.
    switch (m_encoding) {
    case Encoding::Utf8:
        return out;
    case Encoding::Utf8Bom:
        return std::string(TextScan::Bom) + out;
    case Encoding::Utf16LittleEndian:
        return Utf16::encodeMarked(out, false, m_oddByte);
    case Encoding::Utf16BigEndian:
        return Utf16::encodeMarked(out, true, m_oddByte);
    }
    return out;
}

// An empty path yields node 0. A node that is found need not have a key: it may exist just because
// a deeper key runs through it.
const RegistryHive::Node* RegistryHive::findNode(const std::vector<std::string>& folded) const
{
    std::size_t node = 0;
    for (const std::string& part : folded) {
        const auto child = m_nodes[node].children.find(part);
        if (child == m_nodes[node].children.end())
            return nullptr;
        node = child->second;
    }
    return &m_nodes[node];
}

RegistryHive::Key* RegistryHive::findKey(const std::vector<std::string>& folded)
{
    const Node* node = findNode(folded);
    // A node without a key holds the largest std::size_t, which is never below m_keys.size(), so
    // one comparison covers that case. The pointer holds only until m_keys grows or shrinks.
    return node && node->key < m_keys.size() ? &m_keys[node->key] : nullptr;
}

const RegistryHive::Key* RegistryHive::findKey(const std::vector<std::string>& folded) const
{
    const Node* node = findNode(folded);
    return node && node->key < m_keys.size() ? &m_keys[node->key] : nullptr;
}

// Callers first make sure that findKey() finds nothing, since a second key with the same path
// would take over the node of the first. The key must be in m_keys before it is indexed, because
// indexKey() reads it by its place.
RegistryHive::Key& RegistryHive::addKey(const std::vector<std::string>& path)
{
    Key key;
    key.folded = foldAll(path);
    key.path = path;
    m_keys.push_back(std::move(key));
    indexKey(m_keys.size() - 1);
    return m_keys.back();
}

// Walks down from the root, creating the nodes that are missing, and records the key's place at
// the last one. With Software\A present, adding SOFTWARE\B meets the existing node, so the new
// path becomes Software\B and only B gets a new node.
void RegistryHive::indexKey(std::size_t place)
{
    Key& key = m_keys[place];
    std::size_t node = 0;
    for (std::size_t i = 0; i < key.folded.size(); ++i) {
        const auto [child, added] = m_nodes[node].children.try_emplace(key.folded[i], m_nodes.size());
        // The number is read before the push_back below, which may move the nodes in memory. For
        // the same reason nodes refer to each other by number and not by pointer.
        node = child->second;
        if (added)
            m_nodes.push_back({{}, key.path[i], static_cast<std::size_t>(-1)});
        // Parts that name an existing key keep the spelling it was first written with.
        key.path[i] = m_nodes[node].spelling;
    }
    m_nodes[node].key = place;
}

void RegistryHive::rebuildIndex()
{
    // The tree must always have its root node, even without keys, since lookups and indexKey()
    // start at m_nodes[0] unchecked.
    m_nodes.assign(1, Node());
    for (std::size_t place = 0; place < m_keys.size(); ++place)
        indexKey(place);
}

// Needed after an erase, when the values behind the gap have moved down by one place.
void RegistryHive::indexValues(Key& key)
{
    key.valueIndex.clear();
    for (std::size_t place = 0; place < key.values.size(); ++place)
        key.valueIndex.emplace(CaseFold::fold(key.values[place].name), place);
}

// The pointer refers into the hive itself, so it should not be kept across a change to the hive.
// An empty name asks for the default value.
const RegistryHive::Value* RegistryHive::findValue(const std::vector<std::string>& keyPath, std::string_view name) const
{
    const Key* key = findKey(foldAll(keyPath));
    if (!key)
        return nullptr;
    const auto it = key->valueIndex.find(CaseFold::fold(name));
    return it == key->valueIndex.end() ? nullptr : &key->values[it->second];
}

bool RegistryHive::setValue(const std::vector<std::string>& keyPath, Value value)
{
    Key* key = findKey(foldAll(keyPath));
    if (!key)
        key = &addKey(keyPath);
    const auto [it, added] = key->valueIndex.try_emplace(CaseFold::fold(value.name), key->values.size());
    if (added) {
        key->values.push_back(std::move(value));
        return true;
    }
    Value& existing = key->values[it->second];
    // The name is not compared: a call that differs from the stored value just in the spelling of
    // its name changes nothing and returns false.
    if (existing.type == value.type && existing.data == value.data && existing.dword == value.dword)
        return false;
    value.name = existing.name;
    existing = std::move(value);
    return true;
}

bool RegistryHive::removeValue(const std::vector<std::string>& keyPath, std::string_view name)
{
    Key* key = findKey(foldAll(keyPath));
    if (!key)
        return false;
    const auto it = key->valueIndex.find(CaseFold::fold(name));
    if (it == key->valueIndex.end())
        return false;
    // The key stays in the hive even when its last value goes.
    key->values.erase(key->values.begin() + static_cast<std::ptrdiff_t>(it->second));
    indexValues(*key);
    return true;
}

// Works for a key that is only implied, since the keys below it match the prefix. An empty path is
// a prefix of every path and so removes all keys.
bool RegistryHive::removeKey(const std::vector<std::string>& keyPath)
{
    const std::vector<std::string> folded = foldAll(keyPath);
    const auto removed =
        std::remove_if(m_keys.begin(), m_keys.end(), [&](const Key& key) { return startsWith(key.folded, folded); });
    if (removed == m_keys.end())
        return false;
    m_keys.erase(removed, m_keys.end());
    // The erase has shifted the places stored in the tree, and nodes of the removed keys would
    // still be found.
    rebuildIndex();
    return true;
}

std::vector<std::string> RegistryHive::subKeys(const std::vector<std::string>& keyPath) const
{
    const std::vector<std::string> folded = foldAll(keyPath);
    std::vector<std::string> names;
    // Holds views of the folded parts in m_keys, which stay put during this const call.
    std::unordered_set<std::string_view> seen;
    for (const Key& key : m_keys) {
        if (key.folded.size() <= folded.size() || !startsWith(key.folded, folded))
            continue;
        // The part just past the prefix names the direct sub-key. For A, the keys A\B\C and A\B\D
        // both give B, which is listed once; A itself was skipped above because it has no further
        // part.
        if (seen.insert(key.folded[folded.size()]).second)
            names.push_back(key.path[folded.size()]);
    }
    return names;
}

} // namespace korvale::platform
