/*
 * Runs command lines and messages through the mask function and compares the complete result, so a
 * change to the text around a secret fails just as a secret left in place does. The function is
 * called without any set-up, and each row stands alone.
 */
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "foundation/SecretFilter.h"

using namespace korvale;

namespace {

// A row whose two texts are equal states that nothing in it may be masked.
struct MaskCase {
    const char* text;
    const char* masked;
};

void PrintTo(const MaskCase& c, std::ostream* out)
{
    *out << c.text;
}

class SecretFilterTest : public testing::TestWithParam<MaskCase> {};

TEST_P(SecretFilterTest, masksSecretValuesAndNothingElse)
{
    EXPECT_EQ(foundation::SecretFilter::mask(GetParam().text), GetParam().masked);
}

// In these rows the mask is four stars whatever the length of the value, and quotes go with the
// value they enclose. Separators stay as written, including the double blank after --PASSWD. The
// name has to end in the secret word: --db-password and --sql_pass are masked, --passes is not.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, SecretFilterTest,
    testing::Values(MaskCase{"sync.exe /user:bob /password:hunter2 -pwd=\"two words\" /p:x",
                             "sync.exe /user:bob /password:**** -pwd=**** /p:****"},
                    MaskCase{"connect password: hunter2; next", "connect password: ****; next"},
                    MaskCase{"tool --password hunter2 --host db", "tool --password **** --host db"},
                    MaskCase{"tool --password=hunter2", "tool --password=****"},
                    MaskCase{"tool --pwd hunter2", "tool --pwd ****"},
                    MaskCase{"tool --PASSWD  'two words' x", "tool --PASSWD  **** x"},
                    MaskCase{"tool --db-password hunter2 --sql_pass=x", "tool --db-password **** --sql_pass=****"},
                    MaskCase{"mysql --user=root -p hunter2 sales", "mysql --user=root -p **** sales"},
                    // A long option without its value, and short options of tools that take no long ones, are kept.
                    MaskCase{"mysql --password --host db", "mysql --password --host db"},
                    MaskCase{"cp -p source target", "cp -p source target"},
                    MaskCase{"tool --passes 3 -v file", "tool --passes 3 -v file"},
                    MaskCase{"tool --verbose -port 8080", "tool --verbose -port 8080"},
                    MaskCase{"passwords were checked", "passwords were checked"}));

} // namespace
