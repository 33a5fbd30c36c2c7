/*
 * Checks how a command line is split into arguments and joined from them. A table fixes the
 * splitting rules and exact texts fix what join() quotes. The two are then tested against each
 * other: whatever join() writes, split() has to turn back into the same arguments, for chosen and
 * for random lists.
 */
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/CommandLine.h"

using namespace korvale;

using platform::CommandLine;

namespace {

struct SplitCase {
    const char* name;
    std::string text;
    std::vector<std::string> args;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

class CommandLineSplit : public ::testing::TestWithParam<SplitCase> {};

// Backslashes count only before a quote. In "a b\\" c the two give one backslash and the quote
// closes, so c stands alone; in c\\\" the three give one backslash and a literal quote.
TEST_P(CommandLineSplit, followsTheWindowsRules)
{
    EXPECT_EQ(CommandLine::split(GetParam().text), GetParam().args);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, CommandLineSplit,
    ::testing::Values(
        SplitCase{"empty", "", {}},
        SplitCase{"onlyBlanks", " \t  ", {}},
        SplitCase{"blanksAndTabsSeparateOnce", "  a \t b\tc  ", {"a", "b", "c"}},
        SplitCase{"quotesGroup", R"(a "b c" d)", {"a", "b c", "d"}},
        SplitCase{"quotesInsideAWord", R"(ab"c d"e)", {"abc de"}},
        SplitCase{"emptyQuotesAreAnArgument", R"(a "" b)", {"a", "", "b"}},
        SplitCase{"keyWithQuotedValue",
                  R"-(ReplyPort=8925 Data="Speakers (USB Audio)")-",
                  {"ReplyPort=8925", "Data=Speakers (USB Audio)"}},
        SplitCase{"emptyValue", "Data= Primary=1", {"Data=", "Primary=1"}},
        SplitCase{
            "backslashesNotBeforeAQuoteAreLiteral", R"(\\server\share\ C:\a\\b)", {R"(\\server\share\)", R"(C:\a\\b)"}},
        SplitCase{"evenBackslashesBeforeQuoteHalveAndToggle", R"("a b\\" c)", {R"(a b\)", "c"}},
        SplitCase{"oddBackslashesBeforeQuoteGiveALiteralQuote", R"(a\"b "c\\\" d")", {R"(a"b)", R"(c\" d)"}},
        SplitCase{"doubledQuoteInsideQuotesIsLiteralAndStaysQuoted", R"("a""b c" d)", {R"(a"b c)", "d"}},
        SplitCase{"fourQuotesGiveOneQuote", R"("""")", {R"(")"}},
        SplitCase{"openQuoteRunsToTheEnd", R"(a "b c)", {"a", "b c"}},
        SplitCase{"tabInsideQuotesIsKept", "\"a\tb\"", {"a\tb"}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });
// clang-format on

TEST(CommandLineJoin, quotesOnlyWhatNeedsIt)
{
    EXPECT_EQ(CommandLine::join({"ReplyPort=8925", "TestType=0", "Primary=1", "Data=192.168.1.10"}),
              "ReplyPort=8925 TestType=0 Primary=1 Data=192.168.1.10");
    // With no blank in the key, the quotes go round the value only.
    EXPECT_EQ(CommandLine::join({"Data=a b"}), R"(Data="a b")");
    // The last backslash is doubled because it would otherwise escape the closing quote; the
    // others are not before a quote and stay single.
    EXPECT_EQ(CommandLine::join({"Data=\\\\srv\\my share\\"}), R"(Data="\\srv\my share\\")");
    // Without its quotes the empty argument would vanish when split.
    EXPECT_EQ(CommandLine::join({"a b", "", "x"}), R"("a b" "" x)");
    // A blank in the key, or an empty key as in the next check, puts the quotes round the whole
    // argument.
    EXPECT_EQ(CommandLine::join({"my key=a b"}), R"("my key=a b")");
    EXPECT_EQ(CommandLine::join({"=a b"}), R"("=a b")");
    EXPECT_EQ(CommandLine::join({R"(say "hi")"}), R"("say \"hi\"")");
    EXPECT_EQ(CommandLine::join({}), "");
}

TEST(CommandLineJoin, splitsBackToTheSameArgumentsForATable)
{
    const std::vector<std::vector<std::string>> table{
        {},
        {""},
        {"", ""},
        {"plain", "Data=", "Data=a b", "Data=a\tb"},
        {R"(C:\dir\)", R"(C:\my dir\)", R"(Data=C:\my dir\)", R"(\\srv\share)"},
        {R"(")", R"(\")", R"(\\")", R"(a\\\"b)", R"(Data=")", R"(Data=x"y)", R"(Data="a b")"},
        {"key=value=more text", "=", "==", "a=b=c d"},
        {"trailing\\\\", "\\", "x \\", " lead", "trail "},
    };
    for (const auto& args : table) {
        const std::string text = CommandLine::join(args);
        EXPECT_EQ(CommandLine::split(text), args) << "joined as: " << text;
    }
}

TEST(CommandLineJoin, splitsBackToTheSameArgumentsForRandomArguments)
{
    // The fixed seed gives the same arguments on every run, so a failure can be repeated.
    std::mt19937 random(20240517);
    // Nearly all of these characters matter to the quoting rules, so awkward runs such as
    // backslashes before a quote come up often.
    const std::string alphabet = "ab =\"\\\t";
    for (int round = 0; round < 5000; ++round) {
        // Zero to four arguments of zero to eight characters, so empty lists and empty arguments
        // occur too.
        std::vector<std::string> args(random() % 5);
        for (std::string& arg : args) {
            const std::size_t length = random() % 9;
            for (std::size_t i = 0; i < length; ++i)
                arg += alphabet[random() % alphabet.size()];
        }
        const std::string text = CommandLine::join(args);
        // Stops at the first failing round instead of reporting up to 5000 of them.
        ASSERT_EQ(CommandLine::split(text), args) << "joined as: " << text;
    }
}

TEST(CommandLineArgumentText, leavesOutTheProgramPath)
{
    char program[] = "/opt/korvale/bkKorvaleTester";
    char port[] = "ReplyPort=8925";
    char data[] = "Data=Speakers (USB)";
    char* argv[] = {program, port, data, nullptr};
    EXPECT_EQ(CommandLine::argumentText(3, argv), R"-(ReplyPort=8925 Data="Speakers (USB)")-");
    // A count of 1 means the program path alone, which leaves no text.
    EXPECT_EQ(CommandLine::argumentText(1, argv), "");
}

} // namespace
