// The numbers of the agent's command line and report: a text's leading decimal number.
#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "foundation/LeadingNumber.h"

using namespace korvale;

namespace {

// The name becomes the end of the test's name, where GoogleTest wants it unique within the table
// and made of letters, digits or underscores.
struct ValueCase {
    const char* name;
    const char* field;
    double value;
};

// GoogleTest finds this through the argument's namespace and prints the row's name on failure
// instead of its raw bytes. It has to stay in the same namespace as the struct.
void PrintTo(const ValueCase& row, std::ostream* out)
{
    *out << row.name;
}

class LeadingNumberValue : public testing::TestWithParam<ValueCase> {};

// Reading starts at the first character and stops where the number ends: "4abc" gives 4, "1e3"
// gives 1 because exponents are not read, and " 5" gives 0 because blanks are not skipped. Text
// without a number also gives 0, so a caller cannot tell it from a written zero. The expected
// values are exact in binary, which allows a plain comparison.
TEST_P(LeadingNumberValue, takesTheLeadingDecimalNumber)
{
    EXPECT_EQ(foundation::LeadingNumber::value(GetParam().field), GetParam().value);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, LeadingNumberValue,
                         testing::Values(ValueCase{"whole", "6", 6},
                                         ValueCase{"withFraction", "6.25", 6.25},
                                         ValueCase{"trailingPoint", "6.", 6},
                                         ValueCase{"leadingPoint", ".5", 0.5},
                                         ValueCase{"plusSign", "+3", 3},
                                         ValueCase{"minusSign", "-2", -2},
                                         ValueCase{"textAfterTheNumber", "4abc", 4},
                                         ValueCase{"noExponent", "1e3", 1},
                                         ValueCase{"noNumber", "abc", 0},
                                         ValueCase{"signAlone", "-", 0},
                                         ValueCase{"pointAlone", ".", 0},
                                         ValueCase{"leadingBlank", " 5", 0},
                                         ValueCase{"empty", "", 0},
                                         ValueCase{"leadingZeros", "0001.0", 1}),
                         [](const testing::TestParamInfo<ValueCase>& caseInfo) { return std::string(caseInfo.param.name); });
// clang-format on

TEST(LeadingNumber, anOverlongNumberIsInfiniteAndAnOverlongFractionZero)
{
    // 400 nines exceed the largest double, about 1.8e308. Infinity and a huge finite value are
    // both accepted, but the negative text must give exactly the mirrored result.
    const double value = foundation::LeadingNumber::value(std::string(400, '9'));
    EXPECT_TRUE(std::isinf(value) || value > 1e300);
    EXPECT_EQ(foundation::LeadingNumber::value("-" + std::string(400, '9')), -value);
    // This is 1e-401, below the smallest positive double, so it comes out as zero.
    EXPECT_EQ(foundation::LeadingNumber::value("0." + std::string(400, '0') + "1"), 0.0);
}

struct WholeCase {
    const char* name;
    const char* text;
    std::int32_t value;
};

void PrintTo(const WholeCase& row, std::ostream* out)
{
    *out << row.name;
}

class LeadingNumberWhole : public testing::TestWithParam<WholeCase> {};

// Ties go to the even neighbour: 6.5 gives 6, 7.5 gives 8 and -2.5 gives -2. The range is judged
// after rounding, so 2147483647.5 becomes 2147483648, no longer fits and gives 0 instead of the
// nearest limit. It is judged by value and not by length: fifteen characters with leading zeros
// still give 42, while eleven nines give 0.
TEST_P(LeadingNumberWhole, roundsHalfToEvenWithinThirtyTwoBits)
{
    EXPECT_EQ(foundation::LeadingNumber::wholeNumber(GetParam().text), GetParam().value);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, LeadingNumberWhole,
    testing::Values(WholeCase{"whole", "8925", 8925},
                    WholeCase{"halfDownToEven", "6.5", 6},
                    WholeCase{"halfUpToEven", "7.5", 8},
                    WholeCase{"justOverHalf", "2.50001", 3},
                    WholeCase{"justUnderHalf", "8925.49999", 8925},
                    WholeCase{"negativeHalf", "-2.5", -2},
                    WholeCase{"textAfterTheNumber", "12abc", 12},
                    WholeCase{"noNumber", "abc", 0},
                    WholeCase{"onlyAFraction", ".5", 0},
                    WholeCase{"smallest", "-2147483648", -2147483647 - 1},
                    WholeCase{"largest", "2147483647", 2147483647},
                    WholeCase{"beyondTheLargest", "2147483647.5", 0},
                    WholeCase{"manyLeadingZeros", "000000000000042", 42},
                    WholeCase{"elevenDigits", "99999999999", 0}),
    [](const testing::TestParamInfo<WholeCase>& caseInfo) { return std::string(caseInfo.param.name); });
// clang-format on

} // namespace
