#include <chrono>
#include <ctime>
#include <fstream>
#include <regex>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/bkGeneral.h"
#include "foundation/modDebug.h"
#include "foundation/modReg2Ini.h"
#include "foundation/utillib/bkUtilLib.h"
#include "tests/support/TempPrefix.h"
#include "tests/support/TestFiles.h"

using namespace korvale;

namespace {

using testsupport::readLines;

constexpr const char* KeyPath = "SOFTWARE\\Brenmark\\Korvale v1";

// Fields of std::tm count years from 1900 and months from 0, so November 2013 goes in as 113 and
// 10. A failed ASSERT in here ends only this helper, and the calling test runs on.
void setLocalMtime(const std::filesystem::path& file, int y, int mo, int d, int h, int mi, int s)
{
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // A negative value makes mktime work out itself whether daylight time applied on that date.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    const timespec times[2] = {{t, 0}, {t, 250000000}}; // a fraction the stored date cannot hold
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

class UpdateInfoTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(prefix.driveC("Korvale"));
        std::ofstream(prefix.driveC("Korvale/UPDATES.RTF")) << "{\\rtf1 news}";
    }
    testsupport::TempPrefix prefix;
    const char* document = "C:\\Korvale\\UPDATES.RTF";
};

TEST_F(UpdateInfoTest, changedUntilStoredThenUnchangedUntilTheFileIsNewer)
{
    setLocalMtime(prefix.driveC("Korvale/UPDATES.RTF"), 2013, 11, 1, 9, 5, 0);
    EXPECT_TRUE(foundation::bkGeneral::HasUpdateInfoChanged(document, KeyPath));
    foundation::bkGeneral::StoreUpdateInfoDate(document, KeyPath);
    const auto stored = foundation::modReg2Ini::GetString(foundation::bkUtilLib::HKEY_CURRENT_USER, KeyPath,
                                                          "UpdateInformationFileDateUTC", "");
    // The hour depends on the machine's time zone, so the pattern leaves it open.
    EXPECT_TRUE(std::regex_match(stored, std::regex(R"(2013-11-0[12]T\d\d:05:00)"))) << stored;
    // The file keeps its quarter second while the stored text has whole seconds; this holds only
    // if that fraction does not make the file newer.
    EXPECT_FALSE(foundation::bkGeneral::HasUpdateInfoChanged(document, KeyPath));

    // One second more is the smallest step the stored text can show.
    setLocalMtime(prefix.driveC("Korvale/UPDATES.RTF"), 2013, 11, 1, 9, 5, 1);
    EXPECT_TRUE(foundation::bkGeneral::HasUpdateInfoChanged(document, KeyPath));
}

TEST_F(UpdateInfoTest, storedUtcIsConvertedBeforeComparing)
{
    // Must come before setLocalMtime, because mktime reads the zone. New York was still on
    // daylight time that day, four hours behind UTC, so 09:05 is stored as 13:05.
    setenv("TZ", "America/New_York", 1);
    tzset();
    setLocalMtime(prefix.driveC("Korvale/UPDATES.RTF"), 2013, 11, 1, 9, 5, 0);
    foundation::bkGeneral::StoreUpdateInfoDate(document, KeyPath);
    EXPECT_EQ(foundation::modReg2Ini::GetString(foundation::bkUtilLib::HKEY_CURRENT_USER, KeyPath,
                                                "UpdateInformationFileDateUTC", ""),
              "2013-11-01T13:05:00");
    EXPECT_FALSE(foundation::bkGeneral::HasUpdateInfoChanged(document, KeyPath));
    // The zone belongs to the whole process, so it would otherwise carry over into later tests.
    unsetenv("TZ");
    tzset();
}

// The first stored text equals the file's local time to the second, so the file is not newer; with
// 09:04:59 stored it is newer by one second.
TEST_F(UpdateInfoTest, aDateInTheSystemsOwnFormIsTakenAsLocalTime)
{
    setLocalMtime(prefix.driveC("Korvale/UPDATES.RTF"), 2013, 11, 1, 9, 5, 0);
    // The C locale's date form: month/day/year.
    foundation::modReg2Ini::SetString(foundation::bkUtilLib::HKEY_CURRENT_USER, KeyPath, "UpdateInformationFileDateUTC",
                                      "11/01/2013 09:05:00", "");
    EXPECT_FALSE(foundation::bkGeneral::HasUpdateInfoChanged(document, KeyPath));
    foundation::modReg2Ini::SetString(foundation::bkUtilLib::HKEY_CURRENT_USER, KeyPath, "UpdateInformationFileDateUTC",
                                      "11/01/2013 09:04:59", "");
    EXPECT_TRUE(foundation::bkGeneral::HasUpdateInfoChanged(document, KeyPath));
}

TEST_F(UpdateInfoTest, aMissingDocumentIsNeverChangedAndStoresNothing)
{
    EXPECT_FALSE(foundation::bkGeneral::HasUpdateInfoChanged("C:\\Korvale\\NONE.RTF", KeyPath));
    foundation::bkGeneral::StoreUpdateInfoDate("C:\\Korvale\\NONE.RTF", KeyPath);
    // Reading with the default "none" shows that no date was written.
    EXPECT_EQ(foundation::modReg2Ini::GetString(foundation::bkUtilLib::HKEY_CURRENT_USER, KeyPath,
                                                "UpdateInformationFileDateUTC", "none"),
              "none");
}

TEST(bkGeneral, dateTimeToIsoWritesDateTAndTime)
{
    // The pair is a day number and the seconds since midnight: 41579 is 2013-11-01 and 32700
    // seconds are 09:05. Day 2 is 1900-01-01, so day 0 is 1899-12-30.
    EXPECT_EQ(foundation::bkGeneral::DateTimeToIso({41579, 9 * 3600 + 5 * 60}), "2013-11-01T09:05:00");
    EXPECT_EQ(foundation::bkGeneral::DateTimeToIso({2, 0}), "1900-01-01T00:00:00");
}

TEST(bkGeneral, stringToByteArrayCopiesAnsiCodesAndZeroFills)
{
    // Filled with 0xAA so that a byte the call leaves alone cannot pass for a written zero.
    std::vector<std::uint8_t> tip(64, 0xAA);
    foundation::bkGeneral::StringToByteArray(tip, "Brenmark Korvale");
    EXPECT_EQ(std::string(tip.begin(), tip.begin() + 16), "Brenmark Korvale");
    EXPECT_TRUE(std::all_of(tip.begin() + 16, tip.end(), [](auto b) { return b == 0; }));

    // The buffer keeps its size: each character takes one byte in the ANSI code page, y and z are
    // cut off, and no terminator is added.
    std::vector<std::uint8_t> small(3, 0xAA);
    foundation::bkGeneral::StringToByteArray(small, "é€xyz");
    EXPECT_EQ(small, (std::vector<std::uint8_t>{0xE9, 0x80, 'x'}));
}

TEST(bkGeneral, processRunningFollowsTheProcessLife)
{
    EXPECT_TRUE(foundation::bkGeneral::IsProcessRunning(static_cast<std::int32_t>(getpid())));
    // In POSIX calls such as kill, 0 and negative numbers address process groups, so neither may
    // count as a running process.
    EXPECT_FALSE(foundation::bkGeneral::IsProcessRunning(0));
    EXPECT_FALSE(foundation::bkGeneral::IsProcessRunning(-5));
    // The child leaves through _exit, which skips the exit handlers and buffered output it
    // inherited from the test process.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    // Ended but not reaped yet: a zombie does not count as running.
    for (int i = 0; i < 200 && foundation::bkGeneral::IsProcessRunning(child); ++i)
        usleep(10000);
    // The loop gives the child about two seconds, 200 waits of 10 ms. Reaping comes after this
    // check, since the zombie keeps its number from being given to another process.
    EXPECT_FALSE(foundation::bkGeneral::IsProcessRunning(child));
    waitpid(child, nullptr, 0);
}

// Runs the launcher with tracing on, in a prefix where the utility is absent until a test puts it
// there. The debug level and trace state outlive a test, so TearDown clears them again.
class LogonAideTest : public testing::Test {
protected:
    void SetUp() override
    {
        foundation::modDebug::ResetTraceState();
        foundation::bkUtilLib::tools().SetApplication({"Brenmark Korvale", "Korvale", "C:\\Korvale"});
        foundation::bkUtilLib::tools().SetDebugLevel(10);
    }
    void TearDown() override
    {
        foundation::bkUtilLib::tools().SetDebugLevel(0);
        foundation::modDebug::ResetTraceState();
    }

    // Trace lines without their time and memory columns; a number too big for its ten places (the
    // address sanitizer reserves terabytes of address space) is written whole.
    std::vector<std::string> traceTexts() const
    {
        // The blank between the columns and the message stays, so depth 0 shows one leading space
        // and depth 1 shows five.
        std::vector<std::string> texts;
        for (const auto& entry : std::filesystem::directory_iterator(prefix.driveC("DebugFiles")))
            for (const auto& line : readLines(entry.path()))
                texts.push_back(std::regex_replace(
                    line, std::regex(R"(^\d\d:\d\d:\d\d\.\d\d (\d{10,}|[\d ]{10}) (\d{10,}|[\d ]{10}))"), ""));
        return texts;
    }

    testsupport::TempPrefix prefix;
};

TEST_F(LogonAideTest, notFoundTracesTheDoubleExitAndReportsFalse)
{
    EXPECT_FALSE(foundation::bkGeneral::LaunchLogonAide2());
    // Exit and Finish both close the one Start. The second finds the depth at 0 already and must
    // not push it below.
    const std::vector<std::string> expected = {
        " Start bkGeneral:LaunchLogonAide2",
        "     Read Override from Registry? :",
        "     No Reg Override so Checking folder location",
        "     Looking for C:\\Program Files\\Common Files\\Brenmark Shared\\LogonAide\\LogonAide2.exe",
        " Exit bkGeneral:LaunchLogonAide2 - Couldn't find LogonAide.exe",
        " Finish bkGeneral:LaunchLogonAide2",
    };
    EXPECT_EQ(traceTexts(), expected);
    EXPECT_EQ(foundation::modDebug::IndentLevel(), 0);
}

TEST_F(LogonAideTest, anOverrideFolderIsNotLeftForTheCommonFolder)
{
    // A working utility sits in the common folder, so a true result would mean that the search
    // went on past the override.
    const auto common = prefix.driveC("Program Files/Common Files/Brenmark Shared/LogonAide");
    std::filesystem::create_directories(common);
    {
        std::ofstream(common / "LogonAide2") << "#!/bin/sh\nexit 0\n";
    }
    // Without the execute bit the script could not be started, and the test could pass for the
    // wrong reason.
    std::filesystem::permissions(common / "LogonAide2", std::filesystem::perms::owner_all);
    foundation::modReg2Ini::SetString(foundation::bkUtilLib::HKEY_LOCAL_MACHINE,
                                      "SOFTWARE\\Brenmark\\Utils\\LogonAide v2", "AppLocation", "C:\\Elsewhere", "");
    EXPECT_FALSE(foundation::bkGeneral::LaunchLogonAide2());
    EXPECT_EQ(traceTexts().at(1), "     Read Override from Registry? :C:\\Elsewhere");
}

TEST_F(LogonAideTest, foundUtilityIsStartedAndWaitedFor)
{
    const auto common = prefix.driveC("Program Files/Common Files/Brenmark Shared/LogonAide");
    std::filesystem::create_directories(common);
    const auto marker = prefix.path() / "ran";
    {
        // The marker appears only after the 0.3 second sleep, so finding it right after the call
        // proves the wait. The file has no extension, though the trace names LogonAide2.exe, so
        // the lookup must accept the bare name too.
        std::ofstream(common / "LogonAide2") << "#!/bin/sh\nsleep 0.3\ntouch '" << marker.string() << "'\n";
    }
    std::filesystem::permissions(common / "LogonAide2", std::filesystem::perms::owner_all);
    int pumped = 0;
    foundation::bkUtilLib::tools().SetWaitPump([&] { ++pumped; });
    EXPECT_TRUE(foundation::bkGeneral::LaunchLogonAide2());
    // Taken out again because the callback holds a reference to the local counter.
    foundation::bkUtilLib::tools().SetWaitPump({});
    EXPECT_TRUE(std::filesystem::exists(marker)) << "returned before the utility ended";
    EXPECT_GT(pumped, 0) << "the window's messages must keep flowing while it waits";
    const auto texts = traceTexts();
    // Index 4 follows the four lines for the start, the override, the folder check and the path
    // looked for.
    EXPECT_EQ(texts.at(4), "     Calling ShellExecuteOpen");
    EXPECT_EQ(texts.back(), " Finish bkGeneral:LaunchLogonAide2");
}

} // namespace
