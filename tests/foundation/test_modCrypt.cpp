#include <string>

#include <gtest/gtest.h>

#include "foundation/modCrypt.h"
#include "foundation/modKorvale.h"

using namespace korvale;

namespace {

struct DigestCase {
    std::string text;
    const char* digest;
};

TEST(modCrypt, digestsAgreeWithRfc1321AcrossBlockBoundaries)
{
    // 55, 56, 63 and 64 characters straddle the padding that needs an extra block.
    const DigestCase cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"ABC", "902fbdd2b1df0c4f70b4a5d23525e932"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(foundation::modCrypt::MD5(c.text), c.digest) << c.text.size() << " characters";
}

TEST(modCrypt, hashesTheWindows1252BytesOfTheText)
{
    // é is one byte (0xE9) and € is 0x80 in the ANSI code page, not their UTF-8 sequences.
    EXPECT_EQ(foundation::modCrypt::MD5("Café €"), "a47306ae55b6779ebc5d1b45b2f378cc");
}

TEST(modCrypt, textOutsideTheCodePageIsDigestedFromItsUtf8BytesSoNoTwoScriptsCollide)
{
    // Each would be "???" in the code page: three different passwords, three different digests.
    const std::string cyrillic = "\xD0\x96\xD0\x96\xD0\x96"; // ЖЖЖ
    const std::string greek = "\xCE\xA9\xCE\xA9\xCE\xA9";    // ΩΩΩ
    EXPECT_EQ(foundation::modCrypt::MD5(cyrillic), foundation::modCrypt::md5OfBytes(cyrillic));
    EXPECT_EQ(foundation::modCrypt::MD5(greek), foundation::modCrypt::md5OfBytes(greek));
    EXPECT_NE(foundation::modCrypt::MD5(cyrillic), foundation::modCrypt::MD5(greek));
    EXPECT_NE(foundation::modCrypt::MD5(cyrillic), foundation::modCrypt::MD5("???"));
    // One such character is enough, even beside letters the code page holds.
    const std::string mixed = "Caf\xC3\xA9 \xE4\xB8\xAD";
    EXPECT_EQ(foundation::modCrypt::MD5(mixed), foundation::modCrypt::md5OfBytes(mixed));
}

TEST(modCrypt, digestIsLowerCaseHex)
{
    const auto digest = foundation::modCrypt::MD5("Password1");
    ASSERT_EQ(digest.size(), 32u);
    EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(modKorvale, testTypeNamesCoverTheSevenKindsAndNothingElse)
{
    const std::pair<int, const char*> cases[] = {
        {-1, "Unknown"},
        {0, "Network Address Available"},
        {1, "Network Location Available"},
        {2, "Drive Letter Ready"},
        {3, "Wait for Time"},
        {4, "Wave Out Device"},
        {5, "Wave In Device"},
        {6, "SQL Server Instance"},
        {7, "Unknown"},
        {INT32_MIN, "Unknown"},
    };
    for (const auto& [type, name] : cases)
        EXPECT_EQ(foundation::modKorvale::TestTypeName(type), name) << type;
}

} // namespace
