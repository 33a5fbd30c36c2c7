#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvale::platform {

/// UTF-16 files (Windows' "Unicode" text) to and from the UTF-8 the layer works in, so that a file
/// read and written back unchanged keeps every code unit, a lone surrogate too.
class Utf16 final {
public:
    Utf16() = delete;

    /// The byte-order marks of little- and big-endian UTF-16.
    static constexpr std::string_view LittleEndianBom = "\xFF\xFE";
    static constexpr std::string_view BigEndianBom = "\xFE\xFF";

    /// Code units (after the mark) as UTF-8; a lone surrogate becomes its own three bytes and an
    /// odd last byte is left out.
    static std::string toUtf8(std::string_view units, bool bigEndian);
    /// UTF-8 text as code units: the reverse of toUtf8; a byte that starts no character becomes '?'.
    static std::string fromUtf8(std::string_view utf8, bool bigEndian);

    /// A file's text read from UTF-16 with its byte-order mark, and what writing it back needs.
    struct MarkedText {
        bool bigEndian = false;
        std::string oddByte; ///< the last byte of a file of odd length, kept as it was
        std::string utf8;
    };
    /// The text of bytes that begin with a byte-order mark; nothing for any other bytes.
    static std::optional<MarkedText> decodeMarked(std::string_view bytes);
    /// The file's bytes again: the mark, the code units of utf8 and the odd byte it was read with.
    static std::string encodeMarked(std::string_view utf8, bool bigEndian, std::string_view oddByte);
};

} // namespace korvale::platform
