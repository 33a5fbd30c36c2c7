#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvale::platform {

/// The text of one private-profile (INI) file: finds values the way Windows does and changes one
/// key while keeping every other byte. A file that starts with a UTF-16 byte-order mark (little or
/// big endian) is UTF-16, as Windows' profile functions read and write it; one that starts with a
/// UTF-8 BOM, or is valid UTF-8 with a character beyond ASCII, is UTF-8; any other is Windows-1252.
/// Names and values in and out are UTF-8.
class ProfileDocument final {
public:
    /// Takes the file's bytes (empty for a file that does not exist yet).
    explicit ProfileDocument(std::string text);

    /// The value of the first matching key of the first matching section, blanks and one pair
    /// of enclosing quotes removed; nothing when the section or key is missing.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    /// Sets a key (nothing deletes it); false when the text stays as it was.
    bool setValue(std::string_view section, std::string_view key, std::optional<std::string_view> value);
    /// The file's bytes.
    std::string text() const;

private:
    enum class Kind { Blank, Comment, Section, Key, Other };
    struct Line {
        std::size_t begin = 0; // first byte of the line
        std::size_t end = 0;   // end of the content, before the line break
        std::size_t next = 0;  // start of the next line
        Kind kind = Kind::Other;
        std::string_view name;      // section or key name, blanks removed
        std::size_t valueStart = 0; // key: first byte after '=' and the blanks that follow it
    };

    void analyse();
    std::string decode(std::string_view bytes) const;
    std::string encode(std::string_view utf8) const;
    bool sameName(std::string_view fileName, std::string_view wanted) const;
    std::optional<std::size_t> findSection(std::string_view section) const;
    std::size_t sectionEnd(std::size_t header) const;
    bool change(std::string_view section, std::string_view key, std::optional<std::string_view> value);
    void replaceBytes(std::size_t begin, std::size_t end, std::string_view bytes);

    enum class Encoding { No, LittleEndian, BigEndian };

    // The text as UTF-8 (a UTF-16 file's too: its code units are turned back on the way out).
    std::string m_text;
    Encoding m_utf16 = Encoding::No;
    std::string m_oddByte; // a UTF-16 file's last byte when its length is odd, kept as it was
    std::vector<Line> m_lines;
    bool m_bom = false;
    bool m_utf8 = false;
    std::string m_lineBreak = "\r\n";
};

} // namespace korvale::platform
