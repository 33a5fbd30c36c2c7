/*
 * Pins down how PrivateProfile reads and edits INI files: Windows parsing rules on the way in,
 * untouched neighbouring lines on the way out. The tests put raw bytes into a Settings.ini in a
 * temporary folder, call PrivateProfile, and compare the value read or the whole file, so that
 * both parsing and layout are covered. Callers pass UTF-8, while the existing file decides between
 * Windows-1252, UTF-8 and UTF-16 on disk. Later tests let several processes read and write at
 * once, then turn to links, leftovers, files of odd kinds and the size bound.
 */
#include <climits>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/AtomicFile.h"
#include "platform/PrivateProfile.h"
#include "platform/ProfileBatch.h"
#include "tests/platform/ChildProcesses.h"
#include "tests/support/TempPrefix.h"
#include "tests/support/TestFiles.h"

using namespace korvale;

namespace {

using testsupport::readFile;
using testsupport::writeFile;

using platform::PrivateProfile;

class PrivateProfileTest : public testing::Test {
protected:
    // Declared before m_file, which is built from its path. No Settings.ini exists until a test
    // writes one.
    testsupport::TempPrefix m_prefix;
    std::filesystem::path m_file = m_prefix.path() / "Settings.ini";
};

struct ReadCase {
    const char* name;
    // Raw bytes, without any conversion. A file that has no byte-order mark and is not valid UTF-8
    // counts as Windows-1252 as a whole: a lone E9 is enough to make every line be read that way.
    std::string content;
    // Section and key stand as a caller would pass them, which may differ from the file in case
    // and in outer blanks.
    const char* section;
    const char* key;
    // The default text stands for a key that was not found, which is not the same as a key with an
    // empty value.
    const char* expected;
};

TEST_F(PrivateProfileTest, readsValuesWithWindowsRules)
{
    // Where a key stands twice the first one wins, and a second copy of a section is not searched
    // even if the first lacks the key. One pair of matching quotes comes off after trimming, which
    // is how a value keeps blanks at its ends; a lone or mismatched quote stays. Some literals are
    // split before "es" because a hex escape takes in every hex digit after it, and the e would be
    // read as part of the byte.
    const std::vector<ReadCase> cases = {
        {"plain", "[General]\nKey=Value\n", "General", "Key", "Value"},
        {"names ignore case, no final line break", "[general]\nkey=Value", "GENERAL", "KEY", "Value"},
        {"blanks around names and value", "  [ General ]  \n\t Key \t=  spaced  value \t\n", " General", "Key ",
         "spaced  value"},
        {"double quotes removed", "[General]\nKey=\"quoted \"\n", "General", "Key", "quoted "},
        {"single quotes removed", "[General]\nKey='single'\n", "General", "Key", "single"},
        {"mismatched quotes kept", "[General]\nKey=\"mixed'\n", "General", "Key", "\"mixed'"},
        {"only one pair removed", "[General]\nKey=\"\"inner\"\"\n", "General", "Key", "\"inner\""},
        {"lone quote kept", "[General]\nKey=\"\n", "General", "Key", "\""},
        {"empty value is not the default", "[General]\nKey=\n", "General", "Key", ""},
        {"semicolon inside a value", "[General]\nKey=a;b ; c\n", "General", "Key", "a;b ; c"},
        {"commented key", "[General]\n;Key=commented\n", "General", "Key", "<default>"},
        {"indented comment", "[General]\n  ; Key=commented\nKey=real\n", "General", "Key", "real"},
        {"other section", "[Other]\nKey=x\n", "General", "Key", "<default>"},
        {"key before any section", "Key=outside\n[General]\n", "General", "Key", "<default>"},
        {"first duplicate key wins", "[General]\nKey=first\nKey=second\n", "General", "Key", "first"},
        {"first duplicate section wins", "[General]\nKey=one\n[General]\nKey=two\n", "General", "Key", "one"},
        {"later duplicate section is not searched", "[General]\nA=1\n[general]\nKey=two\n", "General", "Key",
         "<default>"},
        {"CRLF line ends", "[General]\r\nKey=crlf\r\n", "General", "Key", "crlf"},
        {"lone CR line ends", "[General]\rOther=x\rKey=cr\r", "General", "Key", "cr"},
        {"mixed line ends", "[Other]\r\nKey=no\n[General]\rKey=mixed", "General", "Key", "mixed"},
        {"line without equals is no key", "[General]\nKey\n", "General", "Key", "<default>"},
        {"value holds equals signs", "[General]\nKey = a = b\n", "General", "Key", "a = b"},
        {"header text after bracket", "[General] ; note\nKey=v\n", "General", "Key", "v"},
        {"Windows-1252 names and values", "[G\xC9N\xC9RAL]\nK\xE9y=caf\xE9 \x80\n", "g\xC3\xA9n\xC3\xA9ral",
         "K\xC3\x89Y", "caf\xC3\xA9 \xE2\x82\xAC"},
        {"UTF-8 with BOM", "\xEF\xBB\xBF[General]\nKey=caf\xC3\xA9\n", "General", "Key", "caf\xC3\xA9"},
        {"UTF-8 without BOM",
         "[G\xC3\xA9n\xC3\xA9ral]\nCl\xC3\xA9=D:\\Donn\xC3\xA9"
         "es\n",
         "G\xC3\x89N\xC3\x89RAL", "cl\xC3\xA9",
         "D:\\Donn\xC3\xA9"
         "es"},
        {"invalid UTF-8 is Windows-1252", "[General]\nA=\xC3\xA9\nKey=caf\xE9\n", "General", "Key", "caf\xC3\xA9"},
        {"empty file", "", "General", "Key", "<default>"},
        {"empty key name", "[General]\n = x\n", "General", "", "x"},
        {"empty key name is no other key", "[General]\n=x\nKey=v\n", "General", "Key", "v"},
        {"no key of empty name", "[General]\nKey=v\n", "General", " ", "<default>"},
    };
    for (const ReadCase& c : cases) {
        writeFile(m_file, c.content);
        EXPECT_EQ(PrivateProfile::readString(c.section, c.key, "<default>", m_file), c.expected) << c.name;
    }
    // A missing file gives the default like a missing key, not an error.
    EXPECT_EQ(PrivateProfile::readString("General", "Key", "<default>", m_prefix.path() / "missing.ini"), "<default>");
    // A default loses its trailing spaces, and only those.
    EXPECT_EQ(PrivateProfile::readString("General", "Missing", " one two  ", m_file), " one two");
    EXPECT_EQ(PrivateProfile::readString("General", "Key", "tab\t", m_prefix.path() / "missing.ini"), "tab\t");
}

TEST_F(PrivateProfileTest, readsIntegersLikeWindows)
{
    // Only an empty value gives the default of 77, also when it is empty after its quotes come
    // off. Other text is read up to the first character that does not fit, and is 0 if no digit
    // came before it. Numbers wrap at 32 bits and are then taken as signed: 99999999999 less 23
    // times 4294967296 leaves 1215752191, and 2147483648 becomes INT32_MIN.
    const std::vector<std::pair<const char*, std::int32_t>> cases = {
        {"", 77},
        {"\"\"", 77},
        {"42", 42},
        {"  42  ", 42},
        {"+42", 42},
        {"-1", -1},
        {"-42abc", -42},
        {"12.7", 12},
        {"007", 7},
        {"0x1F", 31},
        {"0X1f", 31},
        {"-0x10", -16},
        {"0x", 0},
        {"0xZ", 0},
        {"abc", 0},
        {"- 5", 0},
        {"\"12\"", 12},
        {"' 8'", 8},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MIN},
        {"4294967295", -1},
        {"4294967296", 0},
        {"99999999999", 1215752191},
        {"0xFFFFFFFF", -1},
    };
    for (const auto& [text, expected] : cases) {
        writeFile(m_file, std::string("[General]\nKey=") + text + "\n");
        EXPECT_EQ(PrivateProfile::readInt("General", "Key", 77, m_file), expected) << "value: " << text;
    }
    // The file still holds the last value of the table here, so this default is due to the missing
    // key alone.
    EXPECT_EQ(PrivateProfile::readInt("General", "Missing", 77, m_file), 77);
    EXPECT_EQ(PrivateProfile::readInt("General", "Key", -5, m_prefix.path() / "missing.ini"), -5);
}

TEST_F(PrivateProfileTest, createsFileAndSectionWithCrLfLines)
{
    ASSERT_TRUE(PrivateProfile::writeString("General", "Key", "Value", m_file));
    // CRLF is the choice for a new file only; an existing file keeps the line ends it has.
    EXPECT_EQ(readFile(m_file), "[General]\r\nKey=Value\r\n");
    ASSERT_TRUE(PrivateProfile::writeString("Second", "Other", "2", m_file));
    EXPECT_EQ(readFile(m_file), "[General]\r\nKey=Value\r\n[Second]\r\nOther=2\r\n");
    EXPECT_EQ(PrivateProfile::readString("general", "key", "", m_file), "Value");
}

TEST_F(PrivateProfileTest, updateKeepsEveryOtherLineByteForByte)
{
    writeFile(m_file, "; settings written by hand\n"
                      "[General]\n"
                      "  Alpha = old value   \n"
                      "; a comment inside\n"
                      "Beta=b\n"
                      "\n"
                      "\n"
                      "[Other]\n"
                      "alpha=untouched");
    // Matches Alpha without regard to case. Only the text after the equals sign and its blank is
    // exchanged, and the blanks that trailed the old value go with it.
    ASSERT_TRUE(PrivateProfile::writeString("general", "ALPHA", "new", m_file));
    ASSERT_TRUE(PrivateProfile::writeString("General", "Gamma", "g", m_file));
    // The last line has no line break, so one has to be added before Delta; otherwise the new key
    // would become part of alpha's value.
    ASSERT_TRUE(PrivateProfile::writeString("Other", "Delta", "d", m_file));
    ASSERT_TRUE(PrivateProfile::writeString("Third", "Key", "3", m_file));
    // The key keeps its spelling and spacing, a new key goes before the section's trailing blank lines.
    EXPECT_EQ(readFile(m_file), "; settings written by hand\n"
                                "[General]\n"
                                "  Alpha = new\n"
                                "; a comment inside\n"
                                "Beta=b\n"
                                "Gamma=g\n"
                                "\n"
                                "\n"
                                "[Other]\n"
                                "alpha=untouched\n"
                                "Delta=d\n"
                                "[Third]\n"
                                "Key=3\n");
}

TEST_F(PrivateProfileTest, keepsTheLineEndsOfExistingFile)
{
    // The lone CR matters too: taken for ordinary text, it would turn the whole file into a single
    // line.
    for (const std::string lineEnd : {"\r\n", "\n", "\r"}) {
        // A=1 is left without a line end, so the style can only come from the header line, and it
        // must also be used to finish A=1 before B is added.
        writeFile(m_file, "[General]" + lineEnd + "A=1");
        ASSERT_TRUE(PrivateProfile::writeString("General", "B", "2", m_file));
        ASSERT_TRUE(PrivateProfile::writeString("Next", "C", "3", m_file));
        const std::string expected =
            "[General]" + lineEnd + "A=1" + lineEnd + "B=2" + lineEnd + "[Next]" + lineEnd + "C=3" + lineEnd;
        EXPECT_EQ(readFile(m_file), expected);
    }
}

TEST_F(PrivateProfileTest, deletingRemovesEveryCopyOfTheKeyAndKeepsTheSection)
{
    writeFile(m_file, "[General]\nKey=1\nOther=x\nkey=2\n[Next]\nKey=3\n");
    // nullopt asks for deletion. Both Key=1 and key=2 go from General, since leaving the second
    // would bring an old value back to light; the Key in Next belongs to another section and
    // stays.
    ASSERT_TRUE(PrivateProfile::writeString("General", "KEY", std::nullopt, m_file));
    EXPECT_EQ(readFile(m_file), "[General]\nOther=x\n[Next]\nKey=3\n");
    EXPECT_EQ(PrivateProfile::readInt("General", "Key", 30, m_file), 30);

    const std::string before = readFile(m_file);
    // Deleting what is not there counts as success and must leave the bytes as they are.
    EXPECT_TRUE(PrivateProfile::writeString("General", "Missing", std::nullopt, m_file));
    EXPECT_TRUE(PrivateProfile::writeString("Missing", "Key", std::nullopt, m_file));
    EXPECT_EQ(readFile(m_file), before);

    const std::filesystem::path absent = m_prefix.path() / "absent.ini";
    // The same holds without a file: a deletion must not create one.
    EXPECT_TRUE(PrivateProfile::writeString("General", "Key", std::nullopt, absent));
    EXPECT_FALSE(std::filesystem::exists(absent));
}

TEST_F(PrivateProfileTest, writesWindows1252OnDisk)
{
    // The new file is written in Windows-1252: C3 A9 becomes the single byte E9 and the euro sign
    // becomes 80. The last letter, C5 82, has no place in that code page and turns into a question
    // mark.
    ASSERT_TRUE(PrivateProfile::writeString("G\xC3\xA9n\xC3\xA9ral", "Cl\xC3\xA9", "caf\xC3\xA9 \xE2\x82\xAC \xC5\x82",
                                            m_file));
    EXPECT_EQ(readFile(m_file), "[G\xE9n\xE9ral]\r\nCl\xE9=caf\xE9 \x80 ?\r\n");
    // The replaced letter is gone for good: reading gives the question mark back, while names
    // still match without regard to case beyond ASCII.
    EXPECT_EQ(PrivateProfile::readString("G\xC3\x89N\xC3\x89RAL", "CL\xC3\x89", "", m_file),
              "caf\xC3\xA9 \xE2\x82\xAC ?");
}

TEST_F(PrivateProfileTest, keepsUtf8FilesInUtf8)
{
    const std::string value = "caf\xC3\xA9 \xE2\x82\xAC \xC5\x82";
    // The bytes C3 AB mark this file as UTF-8, so the new key is stored in UTF-8 as well, and the
    // letter that Windows-1252 cannot hold survives.
    writeFile(m_file, "[General]\nName=Zo\xC3\xAB\n");
    ASSERT_TRUE(PrivateProfile::writeString("General", "Cl\xC3\xA9", value, m_file));
    EXPECT_EQ(readFile(m_file), "[General]\nName=Zo\xC3\xAB\nCl\xC3\xA9=" + value + "\n");
    EXPECT_EQ(PrivateProfile::readString("general", "CL\xC3\x89", "", m_file), value);

    // Here the contents are plain ASCII; the byte-order mark alone makes it a UTF-8 file, and the
    // write has to keep the mark.
    writeFile(m_file, "\xEF\xBB\xBF[General]\n");
    ASSERT_TRUE(PrivateProfile::writeString("General", "Key", value, m_file));
    EXPECT_EQ(readFile(m_file), "\xEF\xBB\xBF[General]\nKey=" + value + "\n");

    // Bytes that are no UTF-8 cannot make the file unreadable as UTF-8.
    ASSERT_TRUE(PrivateProfile::writeString("General", "Key",
                                            "a\xFF"
                                            "b",
                                            m_file));
    EXPECT_EQ(readFile(m_file), "\xEF\xBB\xBF[General]\nKey=a?b\n");

    // Plain ASCII tells nothing: it stays the ANSI code page.
    writeFile(m_file, "[General]\nName=Zoe\n");
    ASSERT_TRUE(PrivateProfile::writeString("General", "Key", "caf\xC3\xA9", m_file));
    EXPECT_EQ(readFile(m_file), "[General]\nName=Zoe\nKey=caf\xE9\n");

    // ANSI text that an edit leaves looking like UTF-8 is converted, so it reads as it did.
    writeFile(m_file, "[General]\nKey=\xE9\nOther=\xC3\xA9\n");
    // The E9 replaced here is all that marked the file as Windows-1252. The C3 A9 that stays
    // behind would now pass for one UTF-8 letter, though it was read as two until then.
    ASSERT_TRUE(PrivateProfile::writeString("General", "Key", "x", m_file));
    // The UTF-8 form of those two letters: C3 83 for the former byte C3, and C2 A9 for A9.
    EXPECT_EQ(PrivateProfile::readString("General", "Other", "", m_file), "\xC3\x83\xC2\xA9");
}

TEST_F(PrivateProfileTest, refusesTextsThatWouldPlantOtherLines)
{
    writeFile(m_file, "[General]\nKey=1\n");
    // Any of these texts would change the structure of the file. A line break starts a new line or
    // section, an equals sign would end the key at A, and a leading semicolon would turn the line
    // into a comment. Empty and blank names are refused for writing, although a key of empty name
    // can be read.
    EXPECT_FALSE(PrivateProfile::writeString("General", "Key", "x\n[Evil]\nAdmin=1", m_file));
    EXPECT_FALSE(PrivateProfile::writeString("General", "Key\r\nAdmin", "1", m_file));
    EXPECT_FALSE(PrivateProfile::writeString("Gen]\n[Evil", "Key", "1", m_file));
    EXPECT_FALSE(PrivateProfile::writeString("General", "A=B", "1", m_file));
    EXPECT_FALSE(PrivateProfile::writeString("General", ";Key", "1", m_file));
    EXPECT_FALSE(PrivateProfile::writeString("General", "  ", "1", m_file));
    EXPECT_FALSE(PrivateProfile::writeString("", "Key", "1", m_file));
    // A refused write must leave the file as it was, not partly edited.
    EXPECT_EQ(readFile(m_file), "[General]\nKey=1\n");
}

TEST_F(PrivateProfileTest, replacesFileAtomicallyKeepingItsMode)
{
    // A new file may hold the settings-password digest: owner-only.
    ASSERT_TRUE(PrivateProfile::writeString("General", "Key", "1", m_file));
    struct stat info {};
    ASSERT_EQ(::stat(m_file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    // 0640 differs from the 0600 that a new file gets, so a mode that is not carried over to the
    // replacement would show.
    ASSERT_EQ(::chmod(m_file.c_str(), 0640), 0);
    ASSERT_TRUE(PrivateProfile::writeString("General", "Key", "2", m_file));
    ASSERT_EQ(::stat(m_file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_prefix.path()))
        names.insert(entry.path().filename().string());
    // The lock file beside the settings is meant to stay; only temporary files must be gone after
    // a write.
    EXPECT_TRUE(names.count("Settings.ini") && names.count("Settings.ini.lock"));
    for (const std::string& name : names)
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << "left behind: " << name;

    // A missing folder is not created; the write just fails.
    EXPECT_FALSE(PrivateProfile::writeString("General", "Key", "1", m_prefix.path() / "no such folder" / "x.ini"));
}

TEST_F(PrivateProfileTest, readersNeverSeeAHalfWrittenFile)
{
    // Together with the two values of very different length, the filler gives a file of several
    // thousand bytes whose size changes from write to write. A file rewritten in place would thus
    // easily be caught cut short or mixed.
    const std::string filler(4000, 'f');
    writeFile(m_file, "[General]\nPadding=" + filler + "\nValue=old\nTail=constant\n");
    const std::string newValue = "new" + std::string(3000, 'n');
    // Processes share no variables, so the mere existence of this file tells the readers to end.
    const std::filesystem::path stop = m_prefix.path() / "stop";

    testsupport::ChildProcesses children;
    std::vector<pid_t> readers;
    for (int i = 0; i < 3; ++i) {
        readers.push_back(children.spawn([&] {
            long reads = 0;
            // The second condition gives each reader at least one full round, even if the writer
            // is done before the reader gets going.
            while (!std::filesystem::exists(stop) || reads == 0) {
                const std::string value = PrivateProfile::readString("General", "Value", "<default>", m_file);
                // Both complete values are right, as the reader cannot know which write came last;
                // a mixture, a part or the default is not.
                if (value != "old" && value != newValue)
                    return 1;
                // Tail stands behind the value that changes and is never written, so it goes
                // missing as soon as a reader meets a file without its end.
                if (PrivateProfile::readString("General", "Tail", "<default>", m_file) != "constant")
                    return 2;
                ++reads;
            }
            return 0;
        }));
    }
    const pid_t writer = children.spawn([&] {
        for (int i = 0; i < 300; ++i) {
            // Rounds alternate: 0, 2, 4 write the long value and 1, 3, 5 the short one.
            if (!PrivateProfile::writeString("General", "Value", i % 2 ? "old" : newValue, m_file))
                return 1;
        }
        return 0;
    });
    children.start();
    EXPECT_EQ(children.wait(writer), 0);
    // Made only after the writer has ended, so that the readers overlap with all of its rounds.
    writeFile(stop, "");
    for (const pid_t reader : readers)
        EXPECT_EQ(children.wait(reader), 0) << "1: torn value, 2: other key lost";
}

TEST_F(PrivateProfileTest, concurrentWritersLoseNoKey)
{
    constexpr int kWriters = 4;
    constexpr int kKeys = 25;
    testsupport::ChildProcesses children;
    // Each write reads the file, edits it and puts it back. If two writers did that at the same
    // time without a lock, the later one would wipe out the key of the earlier.
    const std::vector<int> results = children.runTogether(kWriters, [&](int w) {
        for (int k = 0; k < kKeys; ++k) {
            // Keys differ between writers, W0K0 up to W3K24, so none is overwritten on purpose and
            // a missing one was lost. The sections are shared, which makes the writers edit the
            // same places.
            const std::string key = "W" + std::to_string(w) + "K" + std::to_string(k);
            if (!PrivateProfile::writeString(k % 2 ? "Odd" : "Even", key, std::to_string(w * 100 + k), m_file))
                return 1;
        }
        return 0;
    });
    for (const int result : results)
        EXPECT_EQ(result, 0);
    for (int w = 0; w < kWriters; ++w) {
        for (int k = 0; k < kKeys; ++k) {
            const std::string key = "W" + std::to_string(w) + "K" + std::to_string(k);
            // Recomputes what was written: W2K7 stands in Odd with 207. The default of -1 is no
            // value that a writer stores, so it can only mean a lost key.
            EXPECT_EQ(PrivateProfile::readInt(k % 2 ? "Odd" : "Even", key, -1, m_file), w * 100 + k) << key;
        }
    }
}

// UTF-16 text with its byte-order mark, as a Windows tool saves a profile file.
std::string utf16(std::u16string_view text, bool bigEndian)
{
    // The mark is the number FEFF in the chosen byte order, and is what tells the two apart when
    // reading.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // Goes by 16-bit units and not by characters, so surrogate pairs and lone surrogates pass
    // through unchanged. The unit 00F4 becomes F4 00 in little endian and 00 F4 in big endian.
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

TEST_F(PrivateProfileTest, utf16FilesAreReadAndWrittenInUtf16)
{
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big endian" : "little endian");
        // The escape for D800 ends at the x, which is no hex digit, and leaves a high surrogate
        // without its partner. The emoji in the line before is a proper pair, D83D and DE00.
        writeFile(m_file,
                  utf16(u"[General]\r\nPrimaryTest0Data=h\u00f4te\r\nPrimaryActionCount=2\r\nEmoji=\U0001F600\r\n"
                        u"Lone=\xD800x\r\n",
                        bigEndian));
        EXPECT_EQ(PrivateProfile::readString("general", "PrimaryTest0Data", "", m_file), "h\u00f4te");
        EXPECT_EQ(PrivateProfile::readInt("General", "PrimaryActionCount", 0, m_file), 2);
        // The two units have to be joined into one character, which takes four bytes in UTF-8.
        EXPECT_EQ(PrivateProfile::readString("General", "Emoji", "", m_file), "\U0001F600");

        // These three writes cover the kinds of edit one by one: exchanging a value, deleting a
        // key and adding a section. All must go out in the file's own byte order and with its
        // mark.
        ASSERT_TRUE(PrivateProfile::writeString("General", "PrimaryTest0Data", "\u20ac\U0001F601", m_file));
        ASSERT_TRUE(PrivateProfile::writeString("General", "PrimaryActionCount", std::nullopt, m_file));
        ASSERT_TRUE(PrivateProfile::writeString("Primary", "Instance", "sql", m_file));
        // Every other unit stays as it was, an unpaired surrogate too.
        EXPECT_EQ(readFile(m_file), utf16(u"[General]\r\nPrimaryTest0Data=\u20ac\U0001F601\r\nEmoji=\U0001F600\r\n"
                                          u"Lone=\xD800x\r\n[Primary]\r\nInstance=sql\r\n",
                                          bigEndian));
    }
}

TEST_F(PrivateProfileTest, aLinkedFileIsUpdatedAtItsTargetAndStaysALink)
{
    const std::filesystem::path shared = m_prefix.path() / "shared";
    std::filesystem::create_directories(shared);
    struct LinkCase {
        const char* name;
        std::filesystem::path target; // as the link holds it
        // Where the link leads in the end. A relative target counts from the folder of the link,
        // not from the working directory, so shared/b.ini must be found below the prefix.
        std::filesystem::path targetFile;
    };
    const LinkCase cases[] = {
        {"absolute", shared / "a.ini", shared / "a.ini"},
        {"relative", "shared/b.ini", shared / "b.ini"},
        {"dangling", shared / "new.ini", shared / "new.ini"},
    };
    for (const LinkCase& row : cases) {
        SCOPED_TRACE(row.name);
        const std::filesystem::path link = m_prefix.path() / (std::string(row.name) + ".ini");
        // The target of the dangling link is not made beforehand: the write has to create it where
        // the link points.
        if (std::string(row.name) != "dangling")
            writeFile(row.targetFile, "[General]\nKey=old\n");
        std::filesystem::create_symlink(row.target, link);
        ASSERT_TRUE(PrivateProfile::writeString("General", "Key", "new", link));
        // Putting a new file under the link's own name would turn the link into a plain file and
        // leave the target with its old contents, so the link has to be followed before the file
        // is replaced.
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(PrivateProfile::readString("General", "Key", "", row.targetFile), "new");
        EXPECT_EQ(PrivateProfile::readString("General", "Key", "", link), "new");
    }
}

TEST_F(PrivateProfileTest, temporariesLeftByAKilledWriterGoAtTheNextWriteAndOddFilesReadAsMissing)
{
    writeFile(m_file, "[General]\r\nKey=1\r\n");
    const std::filesystem::path leftover = m_prefix.path() / "Settings.ini.tmp-4242-0-123";
    const std::filesystem::path otherFiles = m_prefix.path() / "Other.ini.tmp-4242-0-123";
    // Cut off in the middle of a line, as a writer that was killed would leave it.
    writeFile(leftover, "[General]\r\nKey=half");
    writeFile(otherFiles, "x");
    ASSERT_TRUE(PrivateProfile::writeString("General", "Key", "2", m_file));
    // The next write to Settings.ini clears the leftovers of that file only. The one of Other.ini
    // has to stay, as it could belong to a write still under way.
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_TRUE(std::filesystem::exists(otherFiles));

    // A FIFO or a folder in the file's place reads as missing, without waiting for a writer.
    const std::filesystem::path fifo = m_prefix.path() / "fifo.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(PrivateProfile::readString("General", "Key", "default", fifo), "default");
    // Writing is refused as well, so the FIFO is not replaced by a regular file.
    EXPECT_FALSE(PrivateProfile::writeString("General", "Key", "1", fifo));
    std::filesystem::create_directory(m_prefix.path() / "folder.ini");
    EXPECT_EQ(PrivateProfile::readInt("General", "Key", 7, m_prefix.path() / "folder.ini"), 7);
}

struct OversizedFile {
    const char* name;
    std::uintmax_t size; // the file is the settings followed by blank lines up to this size
    // If set, the file is only extended with resize_file, which spares writing out the whole
    // gigabyte; otherwise its bytes are really written.
    bool sparse;
};

TEST_F(PrivateProfileTest, aFileBeyondTheBoundReadsAsMissingAndIsNeverReplaced)
{
    // The settings stand at the very start, so a reader that merely stopped at the bound would
    // still find LogPath and the count of 3. Getting the defaults shows that the file is refused
    // as a whole.
    const std::string settings = "[General]\r\nLogPath=C:\\Logs\r\nPrimaryTestCount=3\r\n";
    // clang-format off
    const std::vector<OversizedFile> cases = {
        {"grown to 1 GiB with truncate", 1ull << 30, true},
        {"one byte past the bound", platform::AtomicFile::kMaxSize + 1, false},
    };
    // clang-format on
    for (const OversizedFile& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.sparse) {
            writeFile(m_file, settings);
            std::filesystem::resize_file(m_file, c.size);
        } else {
            // Fills up with line breaks to exactly c.size bytes, the settings included.
            writeFile(m_file, settings + std::string(c.size - settings.size(), '\n'));
        }
        struct stat before {};
        ASSERT_EQ(::stat(m_file.c_str(), &before), 0);

        // Reading the file as missing must not lead to writing it as new: that would replace the
        // user's settings with a file of one key. Hence the write has to fail, alone and in a
        // batch.
        EXPECT_EQ(PrivateProfile::readString("General", "LogPath", "default", m_file), "default");
        EXPECT_EQ(PrivateProfile::readInt("General", "PrimaryTestCount", 7, m_file), 7);
        EXPECT_FALSE(PrivateProfile::writeString("General", "LogPath", "C:\\Other", m_file));
        std::optional<platform::ProfileBatch::Failure> failure;
        {
            // Within a batch the result of the single write is not looked at: commit reports the
            // failure, naming the file and the error.
            platform::ProfileBatch batch;
            PrivateProfile::writeString("General", "PrimaryTestCount", "4", m_file);
            failure = batch.commit();
        }
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->file, m_file);
        EXPECT_EQ(failure->error, std::errc::file_too_large);

        struct stat after {};
        ASSERT_EQ(::stat(m_file.c_str(), &after), 0);
        // An unchanged inode shows that no new file took its place, and the same size and first
        // bytes that it was not rewritten where it stands. Only the head is read back, not the
        // whole gigabyte.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(testsupport::readHead(m_file, settings.size()), settings);
    }

    // At the bound the file reads; a write that would take it past the bound leaves it as it was.
    writeFile(m_file, settings + std::string(platform::AtomicFile::kMaxSize - settings.size(), '\n'));
    EXPECT_EQ(PrivateProfile::readInt("General", "PrimaryTestCount", 7, m_file), 3);
    // C:\Longer has nine characters and C:\Logs seven, so the result would be two bytes past the
    // bound.
    EXPECT_FALSE(PrivateProfile::writeString("General", "LogPath", "C:\\Longer", m_file));
    // The old value and not the default: the refused write left a file that can still be read.
    EXPECT_EQ(PrivateProfile::readString("General", "LogPath", "default", m_file), "C:\\Logs");
}

} // namespace
