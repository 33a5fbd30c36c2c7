#include "platform/CaseFold.h"

#include <cstddef>

#include "platform/Utf8.h"

namespace korvale::platform {

namespace {

// Our own table: Windows matches names by a fixed one-to-one case mapping whatever the locale,
// which neither the C library's towlower (locale-bound) nor full Unicode folding reproduces.
char32_t foldChar(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 0x20;
    // Latin Extended-A pairs: upper case on the even code up to U+0137, on the odd one from
    // U+0139 to U+0148 and from U+0179, on the even one again from U+014A to U+0177.
    if ((c >= 0x100 && c <= 0x137 && c != 0x130) || (c >= 0x14A && c <= 0x177))
        return c | 1;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) ? c + 1 : c;
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)
        return c + 0x20;
    if (c >= 0x410 && c <= 0x42F)
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    return c;
}

} // namespace

std::string CaseFold::fold(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::size_t start = pos;
        char32_t c = 0;
        if (Utf8::decode(utf8, pos, c))
            Utf8::append(out, foldChar(c));
        else
            out += utf8[start];
    }
    return out;
}

bool CaseFold::equal(std::string_view a, std::string_view b)
{
    // Walks both texts once without building folded copies: names are compared on every read.
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[j]);
        if (ca < 0x80 && cb < 0x80) {
            if (foldChar(ca) != foldChar(cb))
                return false;
            ++i;
            ++j;
            continue;
        }
        const std::size_t startA = i;
        const std::size_t startB = j;
        char32_t x = 0;
        char32_t y = 0;
        const bool validA = Utf8::decode(a, i, x);
        const bool validB = Utf8::decode(b, j, y);
        if (!validA || !validB) {
            // Invalid bytes stay as they are, one at a time, as fold() keeps them.
            if (validA != validB || a[startA] != b[startB])
                return false;
            i = startA + 1;
            j = startB + 1;
            continue;
        }
        if (foldChar(x) != foldChar(y))
            return false;
    }
    return i == a.size() && j == b.size();
}

bool CaseFold::startsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equal(text.substr(0, prefix.size()), prefix);
}

std::size_t CaseFold::find(std::string_view text, std::string_view what, std::size_t from)
{
    for (std::size_t i = from; i + what.size() <= text.size(); ++i)
        if (equal(text.substr(i, what.size()), what))
            return i;
    return std::string_view::npos;
}

} // namespace korvale::platform
