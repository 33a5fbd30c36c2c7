#pragma once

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
};

} // namespace korvale::platform
