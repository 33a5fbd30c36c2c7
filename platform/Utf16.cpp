/*
 * Converts UTF-16 bytes to UTF-8 and back. toUtf8() and fromUtf8() mirror each other: the three
 * bytes one writes for a lone surrogate are what the other recognises through decodeSurrogate()
 * before it turns to Utf8::decode. decodeMarked() and encodeMarked() wrap them for whole files and
 * carry the byte order and an odd last byte beside the text.
 */
#include "platform/Utf16.h"

#include "platform/Utf8.h"

namespace korvale::platform {

namespace {

bool isSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// A lone surrogate as toUtf8 writes it: the three bytes UTF-8 would give it if it were a character.
bool decodeSurrogate(std::string_view text, std::size_t& pos, char32_t& out)
{
    if (pos + 3 > text.size())
        return false;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    if (byte(0) != 0xED || (byte(1) & 0xE0) != 0xA0 || (byte(2) & 0xC0) != 0x80)
        return false;
    // ED A0 80 gives 0xD000 | 0x800 | 0 = 0xD800. The position moves only on success, so after a
    // refusal Utf8::decode starts at the same byte.
    out = 0xD000 | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    pos += 3;
    return true;
}

} // namespace

std::string Utf16::toUtf8(std::string_view units, bool bigEndian)
{
    const auto unitAt = [&](std::size_t pos) {
        const auto first = static_cast<unsigned char>(units[pos]);
        const auto second = static_cast<unsigned char>(units[pos + 1]);
        return static_cast<char32_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    };
    std::string out;
    out.reserve(units.size() / 2);
    for (std::size_t pos = 0; pos + 1 < units.size(); pos += 2) {
        char32_t unit = unitAt(pos);
        // A pair needs four bytes from here; a high surrogate in the last unit stays alone.
        if (unit >= 0xD800 && unit <= 0xDBFF && pos + 3 < units.size()) {
            const char32_t low = unitAt(pos + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step below skips
                // the low half, which would otherwise be written again as a lone surrogate.
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                pos += 2;
            }
        }
        if (isSurrogate(unit)) {
            out += static_cast<char>(0xE0 | (unit >> 12));
            out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            Utf8::append(out, unit);
        }
    }
    return out;
}

std::string Utf16::fromUtf8(std::string_view utf8, bool bigEndian)
{
    std::string out;
    out.reserve(utf8.size() * 2);
    const auto appendUnit = [&](char32_t unit) {
        const char high = static_cast<char>((unit >> 8) & 0xFF);
        const char low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    };
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t c = 0;
        // The surrogate form is tried first because it is not valid UTF-8. A failed decode still
        // advances one byte, so the loop ends and each such byte yields its own '?'.
        if (!decodeSurrogate(utf8, pos, c) && !Utf8::decode(utf8, pos, c))
            c = '?';
        if (c >= 0x10000) {
            // The reverse of the sum in toUtf8(): 0x1F600 leaves 0xF600, whose upper bits 0x3D
            // give D83D and whose low ten bits 0x200 give DE00.
            appendUnit(0xD800 + ((c - 0x10000) >> 10));
            appendUnit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            appendUnit(c);
        }
    }
    return out;
}

std::optional<Utf16::MarkedText> Utf16::decodeMarked(std::string_view bytes)
{
    const bool littleEndian = bytes.starts_with(LittleEndianBom);
    if (!littleEndian && !bytes.starts_with(BigEndianBom))
        return std::nullopt;
    MarkedText marked;
    marked.bigEndian = !littleEndian;
    // Both marks are two bytes long, so one length serves either order.
    const std::string_view units = bytes.substr(LittleEndianBom.size());
    if (units.size() % 2)
        marked.oddByte = units.substr(units.size() - 1);
    marked.utf8 = toUtf8(units, marked.bigEndian);
    return marked;
}

std::string Utf16::encodeMarked(std::string_view utf8, bool bigEndian, std::string_view oddByte)
{
    return std::string(bigEndian ? BigEndianBom : LittleEndianBom) + fromUtf8(utf8, bigEndian) + std::string(oddByte);
}

} // namespace korvale::platform
