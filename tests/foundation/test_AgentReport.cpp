// The agent's report: the message an agent writes and Korvale's reading of one arrival.
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "foundation/AgentReport.h"

using namespace korvale;

namespace {

using foundation::modKorvale::TestKind;

// Joins the parts with the report's own separator, so the parsing rows don't spell out that
// control character. For example, {"SUCCESS", "", ""} gives "SUCCESS" followed by two separators.
std::string fields(std::initializer_list<const char*> parts)
{
    std::string text;
    for (const char* part : parts) {
        // A separator is added once there is some text, not by position, so the first part must
        // not be empty: {"", "3"} would give just "3".
        if (!text.empty())
            text += foundation::AgentReport::ReplySeparator;
        text += part;
    }
    return text;
}

struct ParseCase {
    const char* name;
    // A std::string and not a literal, because most rows build it at run time with fields.
    std::string arrival;
    bool accepted;
    // A double, since a type such as 6.5 is expected back unrounded. Rows for refused arrivals
    // leave this and primary at their defaults, which are then not compared.
    double testType = 0;
    bool primary = false;
};

// Shows the row by name in googletest's output, which keeps the separator control characters of
// the arrival out of it.
void PrintTo(const ParseCase& row, std::ostream* out)
{
    *out << row.name;
}

class AgentReportParse : public testing::TestWithParam<ParseCase> {};

TEST_P(AgentReportParse, readsTheTypeAndTheSequence)
{
    const ParseCase& row = GetParam();
    const auto report = foundation::AgentReport::parse(row.arrival);
    // An ASSERT ends the test when acceptance differs from the row, so the values below are
    // compared only for a report that was meant to be accepted. An arrival is refused when it has
    // fewer than three fields or its first field isn't exactly "SUCCESS", in case and blanks
    // alike.
    ASSERT_EQ(report.has_value(), row.accepted);
    if (report) {
        // Exact comparison works because the values used, such as 6.5, have an exact binary form.
        // "6.0" and "6" give the same number, and an empty field gives 0.
        EXPECT_EQ(report->testType, row.testType);
        // The third field is compared as a number, so "1.0" means primary, while "2" and an empty
        // field don't.
        EXPECT_EQ(report->primary, row.primary);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, AgentReportParse,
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
    [](const testing::TestParamInfo<ParseCase>& caseInfo) { return std::string(caseInfo.param.name); });
// clang-format on

struct RoundTripCase {
    const char* name;
    // A plain 32-bit number, so the rows can go to both ends of the range and beyond the named
    // kinds.
    std::int32_t testType;
    bool primary;
    // The literals in the table are split after each \x17 because a hex escape takes in all hex
    // digits that follow: "\x170" would be read as one escape and not as the separator and a zero.
    const char* message;
};

void PrintTo(const RoundTripCase& row, std::ostream* out)
{
    *out << row.name;
}

class AgentReportRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(AgentReportRoundTrip, readsBackWhatTheAgentWrites)
{
    const RoundTripCase& row = GetParam();
    const std::string message =
        foundation::AgentReport::ReportMessage(static_cast<TestKind>(row.testType), row.primary);
    // Pins the exact bytes, since writer and reader could otherwise change together unnoticed.
    // Type 6 with primary false must give "SUCCESS", 0x17, "6", 0x17, "0".
    EXPECT_EQ(message, row.message);
    const auto report = foundation::AgentReport::parse(message);
    // Has to stop the test on failure, because reading through an empty optional below would be
    // undefined behaviour.
    ASSERT_TRUE(report.has_value());
    // Compares a double with a 32-bit integer. A double holds every such integer exactly, so even
    // -2147483648 and 2147483647 must match without tolerance.
    EXPECT_EQ(report->testType, row.testType);
    EXPECT_EQ(report->primary, row.primary);
}

INSTANTIATE_TEST_SUITE_P(Table, AgentReportRoundTrip,
                         testing::Values(RoundTripCase{"primaryPing", 0, true,
                                                       "SUCCESS\x17"
                                                       "0\x17"
                                                       "1"},
                                         RoundTripCase{"alternateSqlServer", 6, false,
                                                       "SUCCESS\x17"
                                                       "6\x17"
                                                       "0"},
                                         RoundTripCase{"primaryWaveIn", 5, true,
                                                       "SUCCESS\x17"
                                                       "5\x17"
                                                       "1"},
                                         RoundTripCase{"unknownType", 9, true,
                                                       "SUCCESS\x17"
                                                       "9\x17"
                                                       "1"},
                                         RoundTripCase{"negativeType", -1, false,
                                                       "SUCCESS\x17"
                                                       "-1\x17"
                                                       "0"},
                                         RoundTripCase{"smallestType", std::numeric_limits<std::int32_t>::min(), true,
                                                       "SUCCESS\x17"
                                                       "-2147483648\x17"
                                                       "1"},
                                         RoundTripCase{"largestType", std::numeric_limits<std::int32_t>::max(), false,
                                                       "SUCCESS\x17"
                                                       "2147483647\x17"
                                                       "0"}),
                         [](const testing::TestParamInfo<RoundTripCase>& caseInfo) {
                             // The name is appended to the test's name, so rows need distinct
                             // names made of letters, digits and underscores.
                             return std::string(caseInfo.param.name);
                         });

} // namespace
