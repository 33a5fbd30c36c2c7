/*
 * Checks that names compare equal when they differ only in case, for Latin, Greek and Cyrillic
 * letters, and that invalid bytes match only themselves.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/CaseFold.h"

using namespace korvale;

namespace {

using platform::CaseFold;

TEST(CaseFold, matchesNamesWithoutRegardToCase)
{
    const std::vector<std::pair<std::string, std::string>> same = {
        {"Korvale v1", "KORVALE V1"},
        {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"},               // ÉTÉ / été
        {"\xC5\xA0\xC5\xBD\xC5\x92", "\xC5\xA1\xC5\xBE\xC5\x93"}, // ŠŽŒ / šžœ
        {"\xC5\xB8", "\xC3\xBF"},                                 // Ÿ / ÿ
        {"\xC4\x80\xC5\x81\xC5\x8A", "\xC4\x81\xC5\x82\xC5\x8B"}, // ĀŁŊ / āłŋ
        {"\xCE\xA9\xD0\x96\xD0\x81", "\xCF\x89\xD0\xB6\xD1\x91"}, // ΩЖЁ / ωжё
        {"a\xFF", "A\xFF"},                                       // invalid bytes stay
    };
    for (const auto& [a, b] : same)
        EXPECT_TRUE(CaseFold::equal(a, b)) << a << " / " << b;

    // Near misses for simple rules: × (U+00D7) and ÷ (U+00F7) lie 0x20 apart like Latin-1 letter
    // pairs, and ł (U+0142) and Ń (U+0143) are neighbours like the pairs around them.
    const std::vector<std::pair<std::string, std::string>> different = {
        {"Korvale", "Korvale "},
        {"\xC3\x97", "\xC3\xB7"}, // × and ÷ are not a pair
        {"\xC5\x82", "\xC5\x83"}, // ł and Ń
        {"a\xFF", "a\xFE"},
    };
    for (const auto& [a, b] : different)
        EXPECT_FALSE(CaseFold::equal(a, b)) << a << " / " << b;
}

} // namespace
