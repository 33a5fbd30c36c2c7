/*
 * Checks the trace log: the layout of its lines, the filter by level, the choice of folder and the
 * reading of the debug switch. Tests set a level on the shared tools object, send messages through
 * DebugLog, then read back the dated file under the temporary prefix. Depth, the looked-up folder
 * and the failure notice are remembered between calls, so the fixture resets that state around its
 * tests. InitDebugMode takes its level from the command line or the registry, and GetParameter
 * cuts a switch's value out of the text.
 */
#include <ctime>
#include <fstream>
#include <regex>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/modDebug.h"
#include "foundation/modReg2Ini.h"
#include "foundation/utillib/bkUtilLib.h"
#include "platform/MessageBox.h"
#include "tests/support/TempPrefix.h"
#include "tests/support/TestFiles.h"

using namespace korvale;

namespace {

using testsupport::readLines;

// Local date as yyyymmdd, the middle part of the log's name. It is taken at the time of the call,
// so it must fall on the same day as the write it is used to find.
std::string today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

// Gives each test a fresh drive C and the tools object in a known state: tracing off, no folder
// chosen. The tools object and the message callbacks belong to the process, so what one test
// leaves there would reach the next.
class modDebugTest : public testing::Test {
protected:
    void SetUp() override
    {
        foundation::modDebug::ResetTraceState();
        auto& tools = foundation::bkUtilLib::tools();
        tools.SetDebugPath("");
        tools.SetDebugLevel(0);
        tools.SetApplication({"Brenmark Korvale", "Korvale", "C:\\Korvale"});
    }
    void TearDown() override
    {
        foundation::bkUtilLib::tools().SetDebugLevel(0);
        foundation::bkUtilLib::tools().SetDebugPath("");
        // An empty callback drops the one a test installed, which may refer to that test's locals.
        platform::MessageBox::setPresenter({});
        platform::MessageBox::setNotifier({});
        foundation::modDebug::ResetTraceState();
    }

    // The trace file in the default folder C:\DebugFiles.
    std::filesystem::path defaultTrace() const { return prefix.driveC("DebugFiles/Korvale." + today() + ".log"); }

    // As a member it is made before SetUp and removed after TearDown, so its paths stay valid
    // throughout.
    testsupport::TempPrefix prefix;
};

// An entry line is written at the current depth and then deepens it by one; an exit line goes back
// first and is then written. Each depth adds four blanks, so "Start nested" has four, "deeper"
// eight and "End nested" four again, besides the one blank that follows the time.
TEST_F(modDebugTest, linesCarryTimeIndentAndMessage)
{
    foundation::bkUtilLib::tools().SetDebugLevel(-1);
    foundation::modDebug::DebugLog("Start frmMain.Load", 5, foundation::modDebug::EntryLine);
    foundation::modDebug::DebugLog("inside", 10, foundation::modDebug::KeepIndent);
    foundation::modDebug::DebugLog("Start nested", 5, foundation::modDebug::EntryLine);
    foundation::modDebug::DebugLog("deeper", 5, foundation::modDebug::KeepIndent);
    foundation::modDebug::DebugLog("End nested", 5, foundation::modDebug::ExitLine);
    foundation::modDebug::DebugLog("Finish frmMain.Load", 5, foundation::modDebug::ExitLine);
    foundation::modDebug::DebugLog("Exit again", 5, foundation::modDebug::ExitLine); // stays at depth 0

    const auto lines = readLines(defaultTrace());
    ASSERT_EQ(lines.size(), 7u);
    // Level -1 writes everything, without the memory columns.
    const std::regex stamp(R"(^\d\d:\d\d:\d\d\.\d\d)");
    const char* expected[] = {" Start frmMain.Load", "     inside",          "     Start nested", "         deeper",
                              "     End nested",     " Finish frmMain.Load", " Exit again"};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(std::regex_search(lines[i], stamp)) << lines[i];
        // The time hh:mm:ss.cc takes 11 characters, so the rest starts with the separating blank.
        EXPECT_EQ(lines[i].substr(11), expected[i]);
    }
    EXPECT_EQ(foundation::modDebug::IndentLevel(), 0);
}

// A dropped entry line must not deepen the indent, because an exit line of the same level is
// dropped too and nothing would bring the depth back.
TEST_F(modDebugTest, levelFiltersMessagesAndLeavesTheDepthAlone)
{
    foundation::bkUtilLib::tools().SetDebugLevel(5);
    foundation::modDebug::DebugLog("detail entry", 10, foundation::modDebug::EntryLine);
    EXPECT_EQ(foundation::modDebug::IndentLevel(), 0);
    // A message of level -1 passes at level 5, and so does one whose level equals the setting.
    foundation::modDebug::DebugLog("normal", -1, foundation::modDebug::KeepIndent);
    foundation::modDebug::DebugLog("five", 5, foundation::modDebug::KeepIndent);
    const auto lines = readLines(defaultTrace());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(11), " normal");

    // Level 0 turns the trace off, so the file keeps its two lines.
    foundation::bkUtilLib::tools().SetDebugLevel(0);
    foundation::modDebug::DebugLog("off", 5, foundation::modDebug::EntryLine);
    EXPECT_EQ(readLines(defaultTrace()).size(), 2u);
    EXPECT_EQ(foundation::modDebug::IndentLevel(), 0);
}

// Level 10 and level -1 both let detail through, but -1 leaves these columns out.
TEST_F(modDebugTest, levelTenAddsTheMemoryColumns)
{
    foundation::bkUtilLib::tools().SetDebugLevel(10);
    foundation::modDebug::DebugLog("with memory", 10, foundation::modDebug::KeepIndent);
    const auto lines = readLines(defaultTrace());
    ASSERT_EQ(lines.size(), 1u);
    // time, blank, working set padded to 10, blank, page-file usage padded to 10, blank, message
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d\d:\d\d:\d\d\.\d\d [0-9 ]{10} [0-9 ]{10} with memory)")))
        << lines[0];
}

TEST_F(modDebugTest, debugPathSettingIsReadOnceWithOrWithoutTrailingBackslash)
{
    std::filesystem::create_directories(prefix.path() / "trace");
    // Makes drive D: of the prefix, so that D:\Trace ends up in trace/Trace on the host.
    std::filesystem::create_symlink(prefix.path() / "trace", prefix.path() / "dosdevices/d:");
    foundation::modReg2Ini::SetString(foundation::bkUtilLib::HKEY_LOCAL_MACHINE, "SOFTWARE\\Brenmark", "DebugPath",
                                      "D:\\Trace", "");
    foundation::bkUtilLib::tools().SetDebugLevel(5);
    foundation::modDebug::DebugLog("one", 5, 0);
    // The setting has no closing backslash; the tools object holds the path with one added.
    EXPECT_EQ(foundation::bkUtilLib::tools().DebugPath(), "D:\\Trace\\");
    EXPECT_EQ(readLines(prefix.path() / "trace/Trace" / ("Korvale." + today() + ".log")).size(), 1u);

    // Changing the setting later does not move the trace: it is read once per process.
    foundation::modReg2Ini::SetString(foundation::bkUtilLib::HKEY_LOCAL_MACHINE, "SOFTWARE\\Brenmark", "DebugPath",
                                      "D:\\Other\\", "");
    foundation::modDebug::DebugLog("two", 5, 0);
    EXPECT_EQ(readLines(prefix.path() / "trace/Trace" / ("Korvale." + today() + ".log")).size(), 2u);

    // Both resets together act like a fresh process, so the changed setting is read now. This one
    // already ends in a backslash.
    foundation::bkUtilLib::tools().SetDebugPath("");
    foundation::modDebug::ResetTraceState();
    foundation::modDebug::DebugLog("three", 5, 0);
    EXPECT_EQ(readLines(prefix.path() / "trace/Other" / ("Korvale." + today() + ".log")).size(), 1u);
}

TEST_F(modDebugTest, unusableTraceFolderIsToldOnceWithoutWaitingAndNothingIsWritten)
{
    std::vector<std::string> told;
    // The presenter stands for a box that blocks until clicked. It records a failure and returns
    // Ok, so a wrong call shows up without hanging the run.
    platform::MessageBox::setPresenter([](std::string_view text, int, std::string_view) {
        ADD_FAILURE() << "a box that waits for a click: " << text;
        return int(platform::MessageBox::Ok);
    });
    // The notifier is the way that does not wait. Title, text and flags are joined so that one
    // comparison covers all three.
    platform::MessageBox::setNotifier([&](std::string_view text, int flags, std::string_view title) {
        told.push_back(std::string(title) + "|" + std::string(text) + "|" + std::to_string(flags));
    });
    // A file where the folder should be makes it impossible to create.
    {
        std::ofstream(prefix.driveC("DebugFiles")) << "not a folder";
    }
    foundation::bkUtilLib::tools().SetDebugLevel(5);
    foundation::modDebug::DebugLog("Start x", 5, foundation::modDebug::EntryLine);
    // With the entry line this makes 21 calls on a folder that cannot be made, and just one notice
    // may result.
    for (int step = 0; step < 20; ++step)
        foundation::modDebug::DebugLog("step", 5, foundation::modDebug::KeepIndent);

    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "Brenmark Korvale|The Debug Files folder could not be created in 'C:\\DebugFiles'!|48");
    // The entry line was not written, so it does not count towards the depth.
    EXPECT_EQ(foundation::modDebug::IndentLevel(), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(prefix.driveC("DebugFiles")));
}

// One command line and the debug level it must lead to.
struct SwitchCase {
    const char* commandLine;
    int level;
};

// Words count without regard to case or quotes: NORMAL and MEDIUM give 5, NONE and OFF give 0. A
// bare switch, an empty value, an unknown word and even a longer word such as /DEBUGGING give 10.
TEST_F(modDebugTest, debugSwitchSetsTheLevel)
{
    // clang-format off
    const SwitchCase cases[] = {
        {"/DEBUG=MAX", 10},
        {"/debug=Normal", 5},
        {"/DEBUG=MEDIUM", 5},
        {"/DEBUG=NONE", 0},
        {"/DEBUG=off", 0},
        {"/DEBUG", 10},
        {"/DEBUG=", 10},
        {"/DEBUGGING", 10},
        {"/x /debug=normal /y", 5},
        {"/DEBUG=\"normal\"", 5},
        {"/DEBUG=weird", 10},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Needed in each round, because InitDebugMode leaves a level that is already set as it is.
        foundation::bkUtilLib::tools().SetDebugLevel(0);
        foundation::modDebug::InitDebugMode({"Brenmark Korvale", "Korvale", "C:\\Korvale"}, c.commandLine);
        EXPECT_EQ(foundation::bkUtilLib::tools().DebugLevel(), c.level) << c.commandLine;
    }
}

TEST_F(modDebugTest, withoutTheSwitchTheRegistryDecidesAndASetLevelStays)
{
    // Written straight to the registry, past the mapped INI file that modReg2Ini uses for this
    // key.
    foundation::bkUtilLib::registryHelper().WriteRegLong(foundation::bkUtilLib::HKEY_LOCAL_MACHINE,
                                                         "SOFTWARE\\Brenmark", "DebugMode", 5, 0);
    foundation::modDebug::InitDebugMode({"Brenmark Korvale", "Korvale", "C:\\Korvale"}, "");
    EXPECT_EQ(foundation::bkUtilLib::tools().DebugLevel(), 5);
    // The mapped INI store is not where DebugMode is read from.
    foundation::modReg2Ini::SetLong(foundation::bkUtilLib::HKEY_LOCAL_MACHINE, "SOFTWARE\\Brenmark", "DebugMode", 10,
                                    0);
    // Back to 0 so that the lookup runs again; 5 then shows that the 10 in the INI file was not
    // used.
    foundation::bkUtilLib::tools().SetDebugLevel(0);
    foundation::modDebug::InitDebugMode({"Brenmark Korvale", "Korvale", "C:\\Korvale"}, "");
    EXPECT_EQ(foundation::bkUtilLib::tools().DebugLevel(), 5);
    // The level is 5 already, so even a switch asking for 10 changes nothing.
    foundation::modDebug::InitDebugMode({"Brenmark Korvale", "Korvale", "C:\\Korvale"}, "/DEBUG=MAX");
    EXPECT_EQ(foundation::bkUtilLib::tools().DebugLevel(), 5);
}

TEST(modDebugGetParameter, readsValuesAfterTheDelimiter)
{
    // The switch is found in either case at the start or after a blank, but /X/DEBUG=1 gives
    // nothing. A value runs to the next delimiter. Quotes let it hold blanks and are removed, and
    // when the closing one is missing the value runs to the end.
    EXPECT_EQ(foundation::modDebug::GetParameter("/DEBUG=MAX", "/DEBUG", "=", " "), "MAX");
    EXPECT_EQ(foundation::modDebug::GetParameter("/x /debug=normal /y", "/DEBUG", "=", " "), "normal");
    EXPECT_EQ(foundation::modDebug::GetParameter("/DEBUG", "/DEBUG", "=", " "), "");
    EXPECT_EQ(foundation::modDebug::GetParameter("/DEBUG=\"a b\"", "/DEBUG", "=", " "), "a b");
    EXPECT_EQ(foundation::modDebug::GetParameter("/DEBUG=\"a b", "/DEBUG", "=", " "), "a b");
    EXPECT_EQ(foundation::modDebug::GetParameter("/X/DEBUG=1", "/DEBUG", "=", " "), "");
}

} // namespace
