// The agent's command line: how the agent reads it and how Korvale's composed line reads back.
#include <cstdint>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "foundation/AgentCommandLine.h"

using namespace korvale;

namespace {

using foundation::modKorvale::TestKind;

// One command line with the four values expected from reading it. The test type is a plain number,
// so a row can hold any value, such as -4, without a cast.
struct ReadCase {
    const char* commandLine;
    std::int32_t replyPort;
    std::int32_t testType;
    bool primary;
    const char* data;
};

// Googletest finds this operator through the type's namespace and uses it to show the row when a
// test fails. The brackets make an empty line or blanks at either end visible.
std::ostream& operator<<(std::ostream& out, const ReadCase& c)
{
    return out << '[' << c.commandLine << ']';
}

class AgentCommandLineRead : public testing::TestWithParam<ReadCase> {};

TEST_P(AgentCommandLineRead, readsReplyPortTestTypePrimaryAndData)
{
    const ReadCase& c = GetParam();
    const foundation::AgentCommandLine::Parameters read = foundation::AgentCommandLine::read(c.commandLine);
    // The value is the number at the start of the text: "8925abc" gives 8925 and "abc" gives 0.
    // Halves go to the even neighbour, so 8925.5 becomes 8926 but 8924.5 becomes 8924. A number
    // beyond 32 bits, such as 99999999999, gives 0. In "ReplyPort =8925" the equals sign doesn't
    // follow the key directly, so the key is not recognised and the port stays 0.
    EXPECT_EQ(read.ReplyPort, c.replyPort);
    // Cast to a number to match the row. Negative halves round to even as well: -2.5 gives -2 and
    // -3.5 gives -4. The value 2147483647.5 would round to 2147483648, which no longer fits, so 0
    // is expected, while -2147483648 just fits. In "TestType= 4" the value ends at the blank at
    // once and reads as 0.
    EXPECT_EQ(static_cast<std::int32_t>(read.TestType), c.testType);
    // Trailing text is ignored here too, so "1x" counts as 1, while "yes" has no leading number
    // and gives false.
    EXPECT_EQ(read.Primary, c.primary);
    // Data comes back without its surrounding quotes. A missing key, an empty value and an empty
    // pair of quotes all give the empty string, so a reader can't tell them apart.
    EXPECT_EQ(read.Data, c.data);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Lines, AgentCommandLineRead,
                         testing::Values(
                             // As Korvale writes it.
                             ReadCase{"ReplyPort=8925 TestType=1 Primary=1 Data=C:\\Data", 8925, 1, true, "C:\\Data"},
                             ReadCase{"ReplyPort=8925 TestType=1 Primary=0 Data=\"\\\\server\\my share\\a b\"", 8925, 1,
                                      false, "\\\\server\\my share\\a b"},
                             // Keys in any order and letter case.
                             ReadCase{"dAtA=x primary=1 TESTTYPE=2 replyport=8926", 8926, 2, true, "x"},
                             // A key counts only at the start or after a blank.
                             ReadCase{"XReplyPort=1 ReplyPort=8925 TestType=3", 8925, 3, false, ""},
                             ReadCase{"Data=\"TestType=5\" TestType=1 ReplyPort=9", 9, 1, false, "TestType=5"},
                             ReadCase{"ReplyPort =8925 TestType= 4", 0, 0, false, ""},
                             // An unquoted value ends at a blank; a quoted one at the next quote or the end.
                             ReadCase{"Data=C:\\My Documents ReplyPort=1", 1, 0, false, "C:\\My"},
                             ReadCase{"ReplyPort=2 Data=\"C:\\open quote", 2, 0, false, "C:\\open quote"},
                             ReadCase{"ReplyPort=2 Data=\"\" TestType=4", 2, 4, false, ""},
                             ReadCase{"ReplyPort=2 Data=", 2, 0, false, ""},
                             // Missing keys: no port, the ping test, the alternate sequence, no data.
                             ReadCase{"", 0, 0, false, ""},
                             ReadCase{"Data=only", 0, 0, false, "only"},
                             // Leading numbers, rounded half to even.
                             ReadCase{"ReplyPort=8925.5 TestType=6.5", 8926, 6, false, ""},
                             ReadCase{"ReplyPort=8924.5 TestType=7.5", 8924, 8, false, ""},
                             ReadCase{"ReplyPort=8925.49999 TestType=2.50001", 8925, 3, false, ""},
                             ReadCase{"ReplyPort=+8925 TestType=-2.5", 8925, -2, false, ""},
                             ReadCase{"ReplyPort=8925abc TestType=-3.5", 8925, -4, false, ""},
                             ReadCase{"ReplyPort=abc TestType=.5", 0, 0, false, ""},
                             ReadCase{"ReplyPort=99999999999 TestType=2147483647.5", 0, 0, false, ""},
                             ReadCase{"ReplyPort=1 TestType=-2147483648", 1, -2147483647 - 1, false, ""},
                             // Primary is the number 1, whatever its spelling; anything else is the alternate sequence.
                             ReadCase{"Primary=01", 0, 0, true, ""},
                             ReadCase{"Primary=1.0", 0, 0, true, ""},
                             ReadCase{"Primary=1x", 0, 0, true, ""},
                             ReadCase{"Primary=2", 0, 0, false, ""},
                             ReadCase{"Primary=1.5", 0, 0, false, ""},
                             ReadCase{"Primary=yes", 0, 0, false, ""}));
// clang-format on

struct ComposeCase {
    // Becomes the last part of the test's name, so it must be unique within the table and hold
    // only letters, digits and underscores.
    const char* name;
    // The rows fill this by position: reply port, test type, primary flag, data. Reordering the
    // members of Parameters would break them.
    foundation::AgentCommandLine::Parameters parameters;
    const char* commandLine;
};

// Googletest calls this to describe the row in its output; the short name replaces a dump of the
// whole structure.
void PrintTo(const ComposeCase& row, std::ostream* out)
{
    *out << row.name;
}

class AgentCommandLineRoundTrip : public testing::TestWithParam<ComposeCase> {};

TEST_P(AgentCommandLineRoundTrip, readsBackWhatKorvaleWrites)
{
    const ComposeCase& row = GetParam();
    const std::string line = foundation::AgentCommandLine::compose(row.parameters);
    // The exact text is checked as well as the way back. A round trip alone would still pass if
    // compose and read changed their key names or quoting together.
    EXPECT_EQ(line, row.commandLine);
    // Reads the line just composed and not the expected one, so the round trip is tested on the
    // real output even when the comparison above has failed.
    const foundation::AgentCommandLine::Parameters read = foundation::AgentCommandLine::read(line);
    EXPECT_EQ(read.ReplyPort, row.parameters.ReplyPort);
    // Types are carried as bare numbers, so 9 and -1 must survive the trip like the named kinds.
    EXPECT_EQ(read.TestType, row.parameters.TestType);
    EXPECT_EQ(read.Primary, row.parameters.Primary);
    EXPECT_EQ(read.Data, row.parameters.Data);
}

// Data is quoted when it holds a blank or a tab, and stays bare otherwise, even when empty. In
// waveInDeviceNamedLikeAKey the quoted data contains "TestType=6" right after a blank, where a key
// could count, yet the type must read back as 5. Data is written last, so the real keys come
// before anything in it that looks like one.
INSTANTIATE_TEST_SUITE_P(
    Table, AgentCommandLineRoundTrip,
    testing::Values(ComposeCase{"primaryPing",
                                {8925, TestKind::NetworkAddress, true, "192.168.1.10"},
                                "ReplyPort=8925 TestType=0 Primary=1 Data=192.168.1.10"},
                    ComposeCase{"alternateShareWithBlanks",
                                {8926, TestKind::NetworkLocation, false, "\\\\server\\my share"},
                                "ReplyPort=8926 TestType=1 Primary=0 Data=\"\\\\server\\my share\""},
                    ComposeCase{"driveLetter",
                                {65535, TestKind::DriveLetter, true, "D:\\"},
                                "ReplyPort=65535 TestType=2 Primary=1 Data=D:\\"},
                    ComposeCase{"waitForTime",
                                {8925, TestKind::WaitForTime, false, "30"},
                                "ReplyPort=8925 TestType=3 Primary=0 Data=30"},
                    ComposeCase{"waveOutDeviceWithTab",
                                {8925, TestKind::WaveOutDevice, true, "Speakers\t(USB)"},
                                "ReplyPort=8925 TestType=4 Primary=1 Data=\"Speakers\t(USB)\""},
                    ComposeCase{"waveInDeviceNamedLikeAKey",
                                {8925, TestKind::WaveInDevice, false, "ReplyPort=1 TestType=6"},
                                "ReplyPort=8925 TestType=5 Primary=0 Data=\"ReplyPort=1 TestType=6\""},
                    ComposeCase{"sqlServerWithoutData",
                                {8925, TestKind::SqlServerInstance, true, ""},
                                "ReplyPort=8925 TestType=6 Primary=1 Data="},
                    ComposeCase{"unknownType",
                                {8925, static_cast<TestKind>(9), false, "x"},
                                "ReplyPort=8925 TestType=9 Primary=0 Data=x"},
                    ComposeCase{"negativeType",
                                {8925, static_cast<TestKind>(-1), true, "x"},
                                "ReplyPort=8925 TestType=-1 Primary=1 Data=x"}),
    [](const testing::TestParamInfo<ComposeCase>& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
