// Reading one arrival on a report connection.
#include "sequencer/ReportParser.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Joins the parts with the separator the parser splits at. The first part must not be empty,
// because a separator is added only once there is text; later empty parts are kept, so {"SUCCESS",
// "", ""} ends in two separators.
std::string fields(std::initializer_list<const char*> parts)
{
    std::string text;
    for (const char* part : parts) {
        if (!text.empty())
            text += ReportParser::ReplySeparator;
        text += part;
    }
    return text;
}

// Rows that are not accepted leave testType and primary at their defaults, which are then not
// compared.
struct ParseCase {
    const char* name;
    std::string arrival;
    bool accepted;
    double testType = 0;
    bool primary = false;
};

// GoogleTest finds this by argument type and shows the row's name in a failure instead of the
// bytes of the struct.
void PrintTo(const ParseCase& row, std::ostream* out)
{
    *out << row.name;
}

class ReportParserParse : public testing::TestWithParam<ParseCase> {};

TEST_P(ReportParserParse, readsTheTypeAndTheSequence)
{
    const ParseCase& row = GetParam();
    const auto report = ReportParser::parse(row.arrival);
    ASSERT_EQ(report.has_value(), row.accepted);
    if (report) {
        EXPECT_EQ(report->testType, row.testType);
        EXPECT_EQ(report->primary, row.primary);
    }
}

// The third field is compared as a number: "1.0" is primary like "1", while "2" and an empty field
// mean alternate. The first field must match exactly, in case and without a trailing blank.
INSTANTIATE_TEST_SUITE_P(
    Table, ReportParserParse,
    testing::Values(ParseCase{"primaryReport", fields({"SUCCESS", "3", "1"}), true, 3, true},
                    ParseCase{"alternateReport", fields({"SUCCESS", "6", "0"}), true, 6, false},
                    ParseCase{"sixPointZero", fields({"SUCCESS", "6.0", "0"}), true, 6, false},
                    ParseCase{"sixPointFive", fields({"SUCCESS", "6.5", "1"}), true, 6.5, true},
                    ParseCase{"anythingButOneIsAlternate", fields({"SUCCESS", "2", "2"}), true, 2, false},
                    ParseCase{"onePointZeroIsPrimary", fields({"SUCCESS", "2", "1.0"}), true, 2, true},
                    ParseCase{"fieldsAfterTheThirdIgnored", fields({"SUCCESS", "4", "1", "x", "y"}), true, 4, true},
                    ParseCase{"emptyFieldsReadZero", fields({"SUCCESS", "", ""}), true, 0, false},
                    ParseCase{"lowerCaseSuccess", fields({"success", "3", "1"}), false},
                    ParseCase{"successWithBlank", fields({"SUCCESS ", "3", "1"}), false},
                    ParseCase{"twoFields", fields({"SUCCESS", "3"}), false},
                    ParseCase{"noSeparator", "SUCCESS", false},
                    ParseCase{"empty", "", false},
                    ParseCase{"otherSeparator", "SUCCESS|3|1", false}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

struct NumberCase {
    const char* name;
    const char* field;
    double value;
};

void PrintTo(const NumberCase& row, std::ostream* out)
{
    *out << row.name;
}

class ReportParserNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(ReportParserNumber, takesTheLeadingDecimalNumber)
{
    EXPECT_EQ(ReportParser::leadingNumber(GetParam().field), GetParam().value);
}

// Reading stops at the first character that cannot continue the number, so "1e3" gives 1 and
// "4abc" gives 4. A field that does not start with a number gives 0, and a leading blank is not
// skipped.
INSTANTIATE_TEST_SUITE_P(
    Table, ReportParserNumber,
    testing::Values(NumberCase{"whole", "6", 6}, NumberCase{"withFraction", "6.25", 6.25},
                    NumberCase{"trailingPoint", "6.", 6}, NumberCase{"leadingPoint", ".5", 0.5},
                    NumberCase{"plusSign", "+3", 3}, NumberCase{"minusSign", "-2", -2},
                    NumberCase{"textAfterTheNumber", "4abc", 4}, NumberCase{"noExponent", "1e3", 1},
                    NumberCase{"noNumber", "abc", 0}, NumberCase{"signAlone", "-", 0}, NumberCase{"pointAlone", ".", 0},
                    NumberCase{"leadingBlank", " 5", 0}, NumberCase{"empty", "", 0}),
    [](const testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

TEST(ReportParser, anOverlongNumberNamesNoTest)
{
    // 400 nines exceed the largest double, about 1.8e308. Infinity and a huge finite value both
    // pass, since neither can equal a test type.
    const double value = ReportParser::leadingNumber(std::string(400, '9'));
    EXPECT_TRUE(std::isinf(value) || value > 1e300);
}

} // namespace
