
/*
 * Checks the text, number and file helpers reached through the shared tools object. AddParameter
 * builds lines of name=value pairs and ExtractUntil takes such lines apart, each call reporting
 * the position from which the next can go on. The file helper is given Windows paths, and its
 * result is read back under a temporary prefix.
 */
#include <gtest/gtest.h>

#include "foundation/utillib/bkUtilLib.h"
#include "tests/support/TempPrefix.h"
#include "tests/support/TestFiles.h"

using namespace korvale;

namespace {

TEST(Tools, extractUntilTakesTextUpToTheDelimiterOrTheEnd)
{
    const auto& tools = foundation::bkUtilLib::tools();
    // Starts at a value that no call here should report, so a call that leaves it untouched is
    // noticed.
    std::int32_t foundAt = -1;
    // Positions count from 1. The name fills 2 to 10 and "=" is at 11, so the next call starts at
    // 12, reads 8925 and finds the blank at 16. Without a delimiter the rest of the text is
    // returned with position 0. The fifth argument makes the search ignore case, and a start
    // beyond the end gives empty text.
    EXPECT_EQ(tools.ExtractUntil(" ReplyPort=8925 TestType=0", 2, "=", foundAt, true, true), "ReplyPort");
    EXPECT_EQ(foundAt, 11);
    EXPECT_EQ(tools.ExtractUntil(" ReplyPort=8925 TestType=0", 12, " ", foundAt, true, true), "8925");
    EXPECT_EQ(foundAt, 16);
    EXPECT_EQ(tools.ExtractUntil("Data=\"a b", 7, "\"", foundAt, false, false), "a b");
    EXPECT_EQ(foundAt, 0);
    EXPECT_EQ(tools.ExtractUntil("abcXdef", 1, "x", foundAt, false, false), "abcXdef");
    EXPECT_EQ(tools.ExtractUntil("abcXdef", 1, "x", foundAt, true, false), "abc");
    EXPECT_EQ(tools.ExtractUntil("abc", 9, "x", foundAt, true, false), "");
}

TEST(Tools, addParameterQuotesValuesWithBlanksOnly)
{
    const auto& tools = foundation::bkUtilLib::tools();
    std::string line;
    // The line so far goes in and the longer one is returned. The separator is put only between
    // entries, so the first gets no blank in front.
    line = tools.AddParameter(line, "ReplyPort", "8925", "=", false, " ");
    line = tools.AddParameter(line, "TestType", "1", "=", false, " ");
    line = tools.AddParameter(line, "Primary", "1", "=", false, " ");
    line = tools.AddParameter(line, "Data", "\\\\server\\my share", "=", false, " ");
    EXPECT_EQ(line, "ReplyPort=8925 TestType=1 Primary=1 Data=\"\\\\server\\my share\"");
    EXPECT_EQ(tools.AddParameter("", "Data", "", "=", false, " "), "Data=");
}

TEST(Tools, paddingFillsButNeverCuts)
{
    const auto& tools = foundation::bkUtilLib::tools();
    EXPECT_EQ(tools.PadLeft("7", 2, "0"), "07");
    EXPECT_EQ(tools.PadLeft("123", 2, "0"), "123");
    EXPECT_EQ(tools.PadToWidth("4096", 10, " "), "4096      ");
    EXPECT_EQ(tools.PadToWidth("12345678901", 10, " "), "12345678901");
}

TEST(Tools, numberHelpers)
{
    const auto& tools = foundation::bkUtilLib::tools();
    EXPECT_EQ(tools.Clamp(7, 0, 6), 6);
    EXPECT_EQ(tools.Clamp(-1, 0, 6), 0);
    EXPECT_EQ(tools.Clamp(3, 0, 6), 3);
    EXPECT_EQ(tools.AtLeast(3, 5), 5);
    EXPECT_EQ(tools.AtLeast(9, 5), 9);
    // Mode 1 lets digits and code 8 through unchanged and turns the other keys tried here into 0.
    for (int key : {int('0'), int('5'), int('9'), 8})
        EXPECT_EQ(tools.FilterKey(key, 1), key);
    for (int key : {'a', '-', ' ', '.'})
        EXPECT_EQ(tools.FilterKey(key, 1), 0);
    // The length 10 is needed: without it the string would end at the zero byte before the helper
    // saw any of "junk".
    EXPECT_EQ(tools.BufferToText(std::string("label\0junk", 10)), "label");
}

TEST(Tools, appendToFileCreatesTheFileAndWritesWholeLines)
{
    testsupport::TempPrefix prefix;
    std::filesystem::create_directories(prefix.driveC("Logs"));
    const auto& tools = foundation::bkUtilLib::tools();
    // The flag adds a line end to the text. The bare "\r\n" is stored as a single "\n", and the
    // path in other letter case reaches the same file, hence the exact text expected below.
    EXPECT_TRUE(tools.AppendToFile("C:\\Logs\\a.log", true, "first"));
    EXPECT_TRUE(tools.AppendToFile("C:\\Logs\\a.log", false, "\r\n"));
    EXPECT_TRUE(tools.AppendToFile("c:\\logs\\A.LOG", true, "second"));
    EXPECT_EQ(testsupport::readFile(prefix.driveC("Logs/a.log")), "first\n\nsecond\n");
    EXPECT_FALSE(tools.AppendToFile("C:\\NoSuchFolder\\a.log", true, "x"));
}

} // namespace
