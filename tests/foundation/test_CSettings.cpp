/*
 * Checks the settings object against its INI file in both directions. Values set through one
 * instance must show up as exact text lines and be readable by a second instance, while lines put
 * in the file directly must be seen by an instance that already exists. The file is the only state
 * the instances share, so the tests compare its text as well as the getters. Defaults get their
 * own check, because a setting at its default value is expected to have no line at all.
 */
#include <functional>

#include <gtest/gtest.h>

#include "foundation/CSettings.h"
#include "foundation/modCrypt.h"
#include "tests/support/TempPrefix.h"
#include "tests/support/TestFiles.h"

using namespace korvale;

namespace {

class CSettingsTest : public testing::Test {
protected:
    std::string iniText() const { return testsupport::readFile(prefix.settingsFile()); }

    // Matches a whole line rather than a substring. The line break put in front of the text lets
    // the first line match too, and the one required after it keeps "PrimaryActionCount=3" from
    // matching "PrimaryActionCount=30". A last line without a line break is not found.
    bool iniHasLine(const std::string& line) const
    {
        const auto text = "\n" + iniText();
        return text.find("\n" + line + "\r\n") != std::string::npos
               || text.find("\n" + line + "\n") != std::string::npos;
    }

    // Goes round the setters, so a test can store text such as "yes" that a setter taking a bool
    // has no way to express.
    void writeIniLine(const std::string& line)
    {
        testsupport::writeFile(prefix.settingsFile(), "[General]\n" + line + "\n");
    }

    testsupport::TempPrefix prefix;
};

// The object is otherwise unused: its constructor alone has to create the folder.
TEST_F(CSettingsTest, creatingAnInstanceCreatesTheProductFolder)
{
    foundation::CSettings settings;
    EXPECT_TRUE(std::filesystem::is_directory(prefix.settingsFolder()));
}

// Ties one setter call to the text it must leave and to the getter that must return it. The reader
// is const, so a getter that stops being const no longer compiles here.
struct PropertyCase {
    const char* line; // what the write leaves in the file
    std::function<void(foundation::CSettings&)> write;
    std::function<bool(const foundation::CSettings&)> readsBack;
};

TEST_F(CSettingsTest, everyPropertyIsStoredUnderItsValueName)
{
    // The rows share one prefix, so later rows run with the earlier lines still in the file. Each
    // value has to differ from its default, since a default leaves no line: the delay is 45 here
    // because 30 would store nothing. Some rows also check a neighbour, for example that setting
    // the primary count to 3 leaves the alternate count at 0.
    const PropertyCase cases[] = {
        {"UseAlternateSequence=1", [](foundation::CSettings& s) { s.SetUseAlternateSequence(true); },
         [](const foundation::CSettings& s) { return s.UseAlternateSequence(); }},
        {"PrimaryTest0Enabled=1", [](foundation::CSettings& s) { s.SetTestEnabled(true, 0, true); },
         [](const foundation::CSettings& s) { return s.TestEnabled(true, 0) && !s.TestEnabled(false, 0); }},
        {"AlternateTest6Enabled=1", [](foundation::CSettings& s) { s.SetTestEnabled(false, 6, true); },
         [](const foundation::CSettings& s) { return s.TestEnabled(false, 6); }},
        {"PrimaryTest0Data=192.168.1.10", [](foundation::CSettings& s) { s.SetTestData(true, 0, "192.168.1.10"); },
         [](const foundation::CSettings& s) { return s.TestData(true, 0) == "192.168.1.10"; }},
        {"AlternateAction2Data=C:\\Apps\\backup.exe",
         [](foundation::CSettings& s) { s.SetActionData(false, 2, "C:\\Apps\\backup.exe"); },
         [](const foundation::CSettings& s) { return s.ActionData(false, 2) == "C:\\Apps\\backup.exe"; }},
        {"PrimaryAction1Name=Mail", [](foundation::CSettings& s) { s.SetActionName(true, 1, "Mail"); },
         [](const foundation::CSettings& s) { return s.ActionName(true, 1) == "Mail"; }},
        {"PrimaryAction1CommandLine=/min", [](foundation::CSettings& s) { s.SetActionCommandLine(true, 1, "/min"); },
         [](const foundation::CSettings& s) { return s.ActionCommandLine(true, 1) == "/min"; }},
        {"PrimaryAction1WaitFor=1", [](foundation::CSettings& s) { s.SetActionWaitFor(true, 1, true); },
         [](const foundation::CSettings& s) { return s.ActionWaitFor(true, 1); }},
        {"PrimaryActionCount=3", [](foundation::CSettings& s) { s.SetActionCount(true, 3); },
         [](const foundation::CSettings& s) { return s.ActionCount(true) == 3 && s.ActionCount(false) == 0; }},
        {"AlternateSequenceDelay=45", [](foundation::CSettings& s) { s.SetAlternateSequenceDelay(45); },
         [](const foundation::CSettings& s) { return s.AlternateSequenceDelay() == 45; }},
        {"UsePassword=1", [](foundation::CSettings& s) { s.SetUsePassword(true); },
         [](const foundation::CSettings& s) { return s.UsePassword(); }},
        {"Password=9098b617171e5464c43a69093fed6963",
         [](foundation::CSettings& s) { s.SetPassword(foundation::modCrypt::MD5("abc")); },
         [](const foundation::CSettings& s) { return s.Password() == foundation::modCrypt::MD5("abc"); }},
        {"LogLocation=D:\\Logs", [](foundation::CSettings& s) { s.SetLogLocation("D:\\Logs"); },
         [](const foundation::CSettings& s) { return s.LogLocation() == "D:\\Logs"; }},
    };
    for (const auto& c : cases) {
        // The writer lives until the end of the pass, so the line looked for below must come from
        // the setter itself and not from a write delayed to the destructor.
        foundation::CSettings writer;
        c.write(writer);
        EXPECT_TRUE(iniHasLine(c.line)) << c.line << "\n" << iniText();
        const foundation::CSettings reader; // a second instance sees the write at once
        EXPECT_TRUE(c.readsBack(reader)) << c.line;
    }
}

TEST_F(CSettingsTest, defaultsAreReadWithoutAFileAndWritingThemLeavesNoLine)
{
    foundation::CSettings settings;
    EXPECT_FALSE(settings.UseAlternateSequence());
    EXPECT_EQ(settings.AlternateSequenceDelay(), 30);
    EXPECT_EQ(settings.Password(), foundation::modCrypt::MD5(""));
    EXPECT_EQ(settings.LogLocation(), "C:\\ProgramData\\Brenmark\\Korvale v1\\Logs");
    EXPECT_EQ(settings.TestData(true, 3), "");

    // Other values go in first so that lines exist to be removed. Setting the delay to 10 and then
    // to 30 shows that going back to the default deletes the line, which setting 30 alone would
    // not prove.
    settings.SetAlternateSequenceDelay(10);
    settings.SetPassword(foundation::modCrypt::MD5("x"));
    settings.SetLogLocation("D:\\Logs");
    settings.SetTestEnabled(true, 2, true);
    settings.SetAlternateSequenceDelay(30);
    settings.SetPassword(foundation::modCrypt::MD5(""));
    settings.SetLogLocation("C:\\ProgramData\\Brenmark\\Korvale v1\\Logs");
    settings.SetTestEnabled(true, 2, false);
    const auto text = iniText();
    // Searches for the bare name, so a leftover line fails whatever its value. "Password" would
    // also be found inside "UsePassword", which is why this test must not set that property.
    for (const char* name : {"AlternateSequenceDelay", "Password", "LogLocation", "PrimaryTest2Enabled"})
        EXPECT_EQ(text.find(name), std::string::npos) << name << "\n" << text;
    EXPECT_FALSE(settings.TestEnabled(true, 2));
}

TEST_F(CSettingsTest, onlyOneReadsAsTrue)
{
    // One instance stays alive while the file changes beneath it, so the getter has to look at the
    // file on each call instead of keeping the first answer.
    foundation::CSettings settings;
    // "2" and "-1" rule out a reading in which any number other than zero counts as true.
    for (const char* stored : {"2", "-1", "yes", "0"}) {
        writeIniLine(std::string("UsePassword=") + stored);
        EXPECT_FALSE(settings.UsePassword()) << stored;
    }
    writeIniLine("UsePassword=1");
    EXPECT_TRUE(settings.UsePassword());
}

// With nothing stored, the digest of an empty entry equals the stored value, so comparing digests
// needs no special case for a password that was never set.
TEST_F(CSettingsTest, emptyPasswordMatchesTheDefaultDigest)
{
    foundation::CSettings settings;
    EXPECT_EQ(foundation::modCrypt::MD5(""), settings.Password());
}

} // namespace
