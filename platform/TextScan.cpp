/*
 * Scans text byte by byte without copying it: trim() returns a view into the caller's buffer,
 * which must outlive the result.
 */
#include "platform/TextScan.h"

namespace korvale::platform {

std::string_view TextScan::trim(std::string_view text, std::string_view blanks)
{
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

int TextScan::digitValue(char c, int base)
{
    int digit = -1;
    if (c >= '0' && c <= '9')
        digit = c - '0';
    else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
    // Digits too large for the base fail here: '9' in base 8 gives 9 and so -1, while a non-digit
    // is still -1 and passes through.
    return digit < base ? digit : -1;
}

bool TextScan::hasControl(std::string_view utf8)
{
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        // UTF-8 writes the C1 controls as C2 80 to C2 9F.
        const auto next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0;
        // C2 alone proves nothing: C2 A9 is a printable character, and a C2 at the very end sees 0
        // as its next byte.
        if (byte < 0x20 || byte == 0x7F || (byte == 0xC2 && next >= 0x80 && next <= 0x9F))
            return true;
    }
    return false;
}

} // namespace korvale::platform
