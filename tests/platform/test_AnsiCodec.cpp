/*
 * Checks the conversion between UTF-8 and Windows-1252. Characters the code page holds are tested
 * in both directions, lossy input only towards ANSI, since a question mark cannot be turned back.
 * The last test covers all 256 byte values.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/AnsiCodec.h"

using namespace korvale;

namespace {

using platform::AnsiCodec;

struct CodecCase {
    const char* name;
    std::string utf8;
    std::string ansi;
};

TEST(AnsiCodec, convertsBothWays)
{
    // The unassigned codes map to the control characters of the same number, 0x81 to U+0081. The
    // NUL case gives its length, as a plain literal would end at the NUL.
    const std::vector<CodecCase> cases = {
        {"ASCII", "Korvale v1 = 30;", "Korvale v1 = 30;"},
        {"Latin-1 letters", "caf\xC3\xA9 \xC3\xBF \xC3\x80", "caf\xE9 \xFF \xC0"},
        {"euro sign", "\xE2\x82\xAC", "\x80"},
        {"the 0x80 row", "\xE2\x80\x9A\xC6\x92\xE2\x80\x9E\xC5\xA0\xC5\x92\xC5\xBD\xE2\x84\xA2\xC5\xB8",
         "\x82\x83\x84\x8A\x8C\x8E\x99\x9F"},
        {"unassigned codes", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", "\x81\x8D\x8F\x90\x9D"},
        {"no-break space", "\xC2\xA0", "\xA0"},
        {"NUL kept", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"empty", "", ""},
    };
    for (const CodecCase& c : cases) {
        EXPECT_EQ(AnsiCodec::toAnsi(c.utf8), c.ansi) << c.name;
        EXPECT_EQ(AnsiCodec::fromAnsi(c.ansi), c.utf8) << c.name;
    }
}

TEST(AnsiCodec, turnsWhatTheCodePageCannotHoldIntoQuestionMarks)
{
    // A valid character gives one question mark whatever its length, but malformed input gives one
    // per byte: E6 97 A5 becomes one, ED A0 80 three. The literals are split before "d" because it
    // would be read as part of the hex escape.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\xC5\x82\xC3\xB3"
         "d\xC5\xBA",
         "?\xF3"
         "d?"},                             // Polish letters outside 1252 (ó is inside)
        {"\xE6\x97\xA5\xE6\x9C\xAC", "??"}, // CJK
        {"\xF0\x9F\x98\x80!", "?!"},        // outside the BMP
        {"\xC2\x80 \xC2\x9F", "? ?"},       // C1 controls the code page has no byte for
        {"a\xFFz", "a?z"},                  // invalid byte
        {"\xC3\x28", "?("},                 // broken sequence
        {"\xE2\x82", "??"},                 // truncated sequence
        {"\xC0\xAF", "??"},                 // overlong slash
        {"\xED\xA0\x80", "???"},            // surrogate
    };
    for (const auto& [utf8, ansi] : cases)
        EXPECT_EQ(AnsiCodec::toAnsi(utf8), ansi);
}

TEST(AnsiCodec, everyByteSurvivesTheRoundTrip)
{
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all += static_cast<char>(byte);
    EXPECT_EQ(AnsiCodec::toAnsi(AnsiCodec::fromAnsi(all)), all);
}

} // namespace
