
/*
 * Checks how registry key paths turn into Settings.ini files and how values are kept there. MapKey
 * picks a folder and section for keys under SOFTWARE\Brenmark in the local machine root, while
 * current user keys go to the registry. The store tests write through SetLong or SetString, then
 * read the value back or look at the raw file under a temporary prefix, since a read alone would
 * not show where a value went or whether its line is gone.
 */
#include <gtest/gtest.h>

#include "foundation/modReg2Ini.h"
#include "foundation/utillib/bkUtilLib.h"
#include "tests/support/TempPrefix.h"
#include "tests/support/TestFiles.h"

using namespace korvale;

namespace {

using testsupport::readFile;

using foundation::bkUtilLib::HKEY_CURRENT_USER;
using foundation::bkUtilLib::HKEY_LOCAL_MACHINE;

// One key and the place it must map to. The folder is relative to C:\ProgramData\Brenmark, and
// both texts are empty when the key is not mapped.
struct MappingCase {
    std::int32_t root;
    const char* keyPath;
    bool mapped;
    const char* folder;
    const char* section;
};

// As a rule the first part after SOFTWARE\Brenmark is the folder and the rest the section. Utils
// as first part takes two parts into the folder, Tools as second part takes three, and General is
// the section when nothing is left. So A\B\C gives A and B\C, while A\Tools\B\C gives A\Tools\B
// and C. Parts are matched without regard to case but keep the case they were given in.
TEST(modReg2Ini, mapsKeyPathsToFolderAndSection)
{
    const MappingCase cases[] = {
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Brenmark\\Korvale v1", true, "Korvale v1", "General"},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Brenmark", true, "", "General"},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Brenmark\\Utils\\LogonAide v2", true, "Utils\\LogonAide v2", "General"},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Brenmark\\Utils\\LogonAide", true, "Utils\\LogonAide", "General"},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Brenmark\\A\\B\\C", true, "A", "B\\C"},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Brenmark\\A\\Tools\\B\\C", true, "A\\Tools\\B", "C"},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Brenmark\\Utils\\X\\Y", true, "Utils\\X", "Y"},
        {HKEY_LOCAL_MACHINE, "software\\brenmark\\korvale v1", true, "korvale v1", "General"},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Brenmark\\utils\\LogonAide", true, "utils\\LogonAide", "General"},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Brenmark\\a\\tools\\b", true, "a\\tools\\b", "General"},
        // "UTILS" wins: the second part is not looked at.
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Brenmark\\Utils\\Tools\\Z", true, "Utils\\Tools", "Z"},
        {HKEY_CURRENT_USER, "SOFTWARE\\Brenmark\\Korvale v1", false, "", ""},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", false, "", ""},
    };
    testsupport::TempPrefix prefix;
    for (const auto& c : cases) {
        const auto location = foundation::modReg2Ini::MapKey(c.root, c.keyPath);
        EXPECT_EQ(location.Mapped, c.mapped) << c.keyPath;
        if (!c.mapped)
            continue;
        EXPECT_EQ(location.Folder, c.folder) << c.keyPath;
        EXPECT_EQ(location.Section, c.section) << c.keyPath;
        // A folder brings its own backslash; the bare root has none and gives
        // C:\ProgramData\Brenmark\Settings.ini.
        const std::string expectedFile =
            std::string("C:\\ProgramData\\Brenmark\\") + c.folder + (*c.folder ? "\\" : "") + "Settings.ini";
        EXPECT_EQ(location.File, expectedFile) << c.keyPath;
    }
}

class modReg2IniStore : public testing::Test {
protected:
    std::filesystem::path productIni() const { return prefix.settingsFile(); }

    testsupport::TempPrefix prefix;
    // Mapped to an INI file under HKEY_LOCAL_MACHINE but not under HKEY_CURRENT_USER, so with this
    // path the root decides where a value goes.
    static constexpr const char* Key = "SOFTWARE\\Brenmark\\Korvale v1";
};

// The last argument of a setter is the default. Writing 45 against 30 adds a line; writing 30
// against 30 takes it out, and a reader then gets the default it passes itself.
TEST_F(modReg2IniStore, settingTheDefaultRemovesTheLine)
{
    ASSERT_TRUE(foundation::modReg2Ini::SetLong(HKEY_LOCAL_MACHINE, Key, "AlternateSequenceDelay", 45, 30));
    EXPECT_NE(readFile(productIni()).find("AlternateSequenceDelay=45"), std::string::npos);
    EXPECT_EQ(foundation::modReg2Ini::GetLong(HKEY_LOCAL_MACHINE, Key, "AlternateSequenceDelay", 30), 45);

    foundation::modReg2Ini::SetLong(HKEY_LOCAL_MACHINE, Key, "AlternateSequenceDelay", 30, 30);
    EXPECT_EQ(readFile(productIni()).find("AlternateSequenceDelay"), std::string::npos);
    EXPECT_EQ(foundation::modReg2Ini::GetLong(HKEY_LOCAL_MACHINE, Key, "AlternateSequenceDelay", 30), 30);
}

TEST_F(modReg2IniStore, negativeNumbersKeepTheirSignAndTextComparesWithCase)
{
    foundation::modReg2Ini::SetLong(HKEY_LOCAL_MACHINE, Key, "Number", -1, 0);
    EXPECT_NE(readFile(productIni()).find("Number=-1"), std::string::npos);
    EXPECT_EQ(foundation::modReg2Ini::GetLong(HKEY_LOCAL_MACHINE, Key, "Number", 0), -1);

    // Value and default differ only in case, which is enough for the text to be stored.
    foundation::modReg2Ini::SetString(HKEY_LOCAL_MACHINE, Key, "Text", "abc", "ABC");
    EXPECT_EQ(foundation::modReg2Ini::GetString(HKEY_LOCAL_MACHINE, Key, "Text", "ABC"), "abc");
    // Empty text equals the empty default, so the line goes.
    foundation::modReg2Ini::SetString(HKEY_LOCAL_MACHINE, Key, "Text", "", "");
    EXPECT_EQ(readFile(productIni()).find("Text"), std::string::npos);
}

TEST_F(modReg2IniStore, keyPathInOtherCaseReachesTheSameFile)
{
    foundation::modReg2Ini::SetString(HKEY_LOCAL_MACHINE, Key, "Name", "first", "");
    foundation::modReg2Ini::SetString(HKEY_LOCAL_MACHINE, "software\\brenmark\\korvale v1", "name", "second", "");
    // Value names match without regard to case too, so the second write replaced the first.
    EXPECT_EQ(foundation::modReg2Ini::GetString(HKEY_LOCAL_MACHINE, Key, "NAME", ""), "second");
    // On a case-sensitive file system a second folder would show up here.
    EXPECT_FALSE(std::filesystem::exists(prefix.driveC("ProgramData/Brenmark/korvale v1")));
}

// Leading digits count, so 12abc reads as 12, and text without a number reads as 0. The default 30
// comes back for the missing value, not for the unreadable one.
TEST_F(modReg2IniStore, textThatIsNotANumberReadsByTheIntegerRule)
{
    foundation::modReg2Ini::SetString(HKEY_LOCAL_MACHINE, Key, "Delay", "12abc", "");
    foundation::modReg2Ini::SetString(HKEY_LOCAL_MACHINE, Key, "Word", "abc", "");
    EXPECT_EQ(foundation::modReg2Ini::GetLong(HKEY_LOCAL_MACHINE, Key, "Delay", 30), 12);
    EXPECT_EQ(foundation::modReg2Ini::GetLong(HKEY_LOCAL_MACHINE, Key, "Word", 30), 0);
    EXPECT_EQ(foundation::modReg2Ini::GetLong(HKEY_LOCAL_MACHINE, Key, "Missing", 30), 30);
}

TEST_F(modReg2IniStore, bareRootAndDeeperKeysUseTheirOwnFiles)
{
    foundation::modReg2Ini::SetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brenmark", "DebugPath", "D:\\Trace", "");
    // Goes to the file in folder A, under a section whose name itself holds a backslash.
    foundation::modReg2Ini::SetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brenmark\\A\\B\\C", "Value", "x", "");
    EXPECT_NE(readFile(prefix.driveC("ProgramData/Brenmark/Settings.ini")).find("[General]"), std::string::npos);
    EXPECT_NE(readFile(prefix.driveC("ProgramData/Brenmark/A/Settings.ini")).find("[B\\C]"), std::string::npos);
    EXPECT_EQ(foundation::modReg2Ini::GetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brenmark", "DebugPath", ""),
              "D:\\Trace");
}

TEST_F(modReg2IniStore, currentUserKeysGoToTheRegistry)
{
    EXPECT_TRUE(foundation::modReg2Ini::SetString(HKEY_CURRENT_USER, Key, "UpdateInformationFileDateUTC",
                                                  "2013-11-01T09:05:00", ""));
    EXPECT_EQ(foundation::modReg2Ini::GetString(HKEY_CURRENT_USER, Key, "UpdateInformationFileDateUTC", ""),
              "2013-11-01T09:05:00");
    // The same key path under the local machine root would have made this file.
    EXPECT_FALSE(std::filesystem::exists(productIni()));
    EXPECT_NE(readFile(prefix.path() / "registry/HKEY_CURRENT_USER.reg").find("UpdateInformationFileDateUTC"),
              std::string::npos);
}

// An empty path reads as 0 and empty text, not as the defaults 7 and d that the caller passed, and
// the setters report failure.
TEST_F(modReg2IniStore, emptyKeyPathReadsNothingAndWritesNothing)
{
    EXPECT_EQ(foundation::modReg2Ini::GetLong(HKEY_LOCAL_MACHINE, "", "X", 7), 0);
    EXPECT_EQ(foundation::modReg2Ini::GetString(HKEY_LOCAL_MACHINE, "", "X", "d"), "");
    EXPECT_FALSE(foundation::modReg2Ini::SetLong(HKEY_LOCAL_MACHINE, "", "X", 1, 0));
    EXPECT_FALSE(foundation::modReg2Ini::SetString(HKEY_LOCAL_MACHINE, "", "X", "a", ""));
}

} // namespace
