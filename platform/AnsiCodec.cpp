#include "platform/AnsiCodec.h"

#include <array>

#include "platform/Utf8.h"

namespace korvale::platform {

namespace {

// Our own table rather than iconv: glibc's CP1252 rejects the five unassigned codes and stops at
// the first character the code page lacks, where Windows gives '?'.
// Windows-1252's 0x80-0x9F row; the five codes Windows leaves unassigned map to the C1 control
// of the same number, as Windows' own conversion does.
constexpr std::array<char32_t, 32> kHighRow = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char toAnsiByte(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < kHighRow.size(); ++i) {
        if (kHighRow[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

} // namespace

std::string AnsiCodec::toAnsi(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t c = 0;
        out += Utf8::decode(utf8, pos, c) ? toAnsiByte(c) : '?';
    }
    return out;
}

std::string AnsiCodec::fromAnsi(std::string_view ansi)
{
    std::string out;
    out.reserve(ansi.size() + ansi.size() / 4);
    for (const char ch : ansi) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x80)
            out += ch;
        else if (byte < 0xA0)
            Utf8::append(out, kHighRow[byte - 0x80]);
        else
            Utf8::append(out, byte);
    }
    return out;
}

} // namespace korvale::platform
