/*
 * Exercises the registry emulation by writing through Registry's static functions and then
 * checking both what they read back and the exact bytes left in the hive file. Every test runs on
 * a fixture with its own temporary prefix, under which each root key has one text file. Some tests
 * put a hand-made or damaged file in place first, and others run child processes against one hive
 * to check reads and writes under contention. The batch and failure tests install process-wide
 * callbacks that record into globals, so those callbacks are set before the checked calls and
 * reset to null afterwards.
 */
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/AtomicFile.h"
#include "platform/HiveFile.h"
#include "platform/Registry.h"
#include "platform/RegistryBatch.h"
#include "platform/Utf8.h"
#include "tests/platform/ChildProcesses.h"
#include "tests/support/TempPrefix.h"
#include "tests/support/TestFiles.h"

using namespace korvale;

namespace {

using testsupport::readFile;
using testsupport::utf16WithMark;
using testsupport::writeFile;

using platform::Registry;
using platform::RootKey;

// The member order matters. Members are initialised in declaration order, and hiveFile() returns a
// path inside the prefix, so m_prefix has to exist before m_machine asks for its path. GoogleTest
// builds a new fixture object for each test, so both are made again every time.
class RegistryTest : public testing::Test {
protected:
    testsupport::TempPrefix m_prefix;
    std::filesystem::path m_machine = Registry::hiveFile(RootKey::LocalMachine);
};

TEST_F(RegistryTest, hiveFilesLiveInThePrefixPerRootKey)
{
    const std::filesystem::path folder = m_prefix.path() / "registry";
    EXPECT_EQ(Registry::hiveFile(RootKey::LocalMachine), folder / "HKEY_LOCAL_MACHINE.reg");
    EXPECT_EQ(Registry::hiveFile(RootKey::CurrentUser), folder / "HKEY_CURRENT_USER.reg");
    EXPECT_EQ(Registry::hiveFile(RootKey::ClassesRoot), folder / "HKEY_CLASSES_ROOT.reg");
    EXPECT_EQ(Registry::hiveFile(RootKey::Users), folder / "HKEY_USERS.reg");
    // A number that is none of the four roots gives an empty path, and the write at the end of
    // this test shows that such a root is refused with false.
    EXPECT_TRUE(Registry::hiveFile(static_cast<RootKey>(0x80000005u)).empty());

    // The same key and value name under another root stays missing, because each root has its own
    // file.
    ASSERT_TRUE(Registry::writeString(RootKey::CurrentUser, "Software\\Test", "Name", "user"));
    EXPECT_FALSE(Registry::readString(RootKey::LocalMachine, "Software\\Test", "Name"));
    EXPECT_EQ(Registry::readString(RootKey::CurrentUser, "Software\\Test", "Name"), "user");
    EXPECT_FALSE(Registry::writeString(static_cast<RootKey>(7), "Software\\Test", "Name", "x"));
}

TEST_F(RegistryTest, writesTheRegedit4LayoutOwnerOnly)
{
    // The order of these writes fixes the order of the lines expected below. The empty value name
    // is stored as @, and a dword takes eight lower-case hex digits, so 30 becomes 0000001e. A
    // blank line closes each key, including the last.
    ASSERT_TRUE(Registry::writeString(RootKey::CurrentUser, "Software\\Test", "Text", "abc"));
    ASSERT_TRUE(Registry::writeDword(RootKey::CurrentUser, "Software\\Test", "Count", 30));
    ASSERT_TRUE(Registry::writeString(RootKey::CurrentUser, "Software\\Test", "", "default"));
    ASSERT_TRUE(Registry::writeDword(RootKey::CurrentUser, "Software\\Test\\Sub", "Max", 0xFFFFFFFFu));
    const std::filesystem::path hive = Registry::hiveFile(RootKey::CurrentUser);
    EXPECT_EQ(readFile(hive), "REGEDIT4\n"
                              "\n"
                              "[HKEY_CURRENT_USER\\Software\\Test]\n"
                              "\"Text\"=\"abc\"\n"
                              "\"Count\"=dword:0000001e\n"
                              "@=\"default\"\n"
                              "\n"
                              "[HKEY_CURRENT_USER\\Software\\Test\\Sub]\n"
                              "\"Max\"=dword:ffffffff\n"
                              "\n");
    struct stat info {};
    ASSERT_EQ(::stat(hive.c_str(), &info), 0);
    // The mask 07777 drops the file type bits from st_mode but keeps setuid, setgid and sticky, so
    // a stray special bit would fail the test as well as a group or other permission.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(RegistryTest, valuesRoundTripWithTheirTypes)
{
    // Holds what the escaping could get wrong: a backslash directly before a quote, two
    // backslashes in a row, a bare line feed, a CR LF pair and trailing spaces. The backslash and
    // quote must come out as \\\" in the file; escaping just one of them would end the text early
    // or change it.
    const std::string tricky = "C:\\Program Files\\\"quoted\" \\\\server\nsecond line\r\n  trailing  ";
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, "SOFTWARE\\A", "Path", tricky));
    // Names are escaped like texts. This one ends in a backslash, which, left bare, would escape
    // the closing quote and swallow the rest of the line.
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, "SOFTWARE\\A", "Na\"me\\", "x"));
    ASSERT_TRUE(Registry::writeDword(RootKey::LocalMachine, "SOFTWARE\\A", "Number", 0x1234ABCDu));
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, "SOFTWARE\\A", "Empty", ""));
    EXPECT_EQ(Registry::readString(RootKey::LocalMachine, "SOFTWARE\\A", "Path"), tricky);
    EXPECT_EQ(Registry::readString(RootKey::LocalMachine, "SOFTWARE\\A", "Na\"me\\"), "x");
    EXPECT_EQ(Registry::readDword(RootKey::LocalMachine, "SOFTWARE\\A", "Number"), 0x1234ABCDu);
    // An empty text is a value in its own right: the result holds "", unlike the empty optional of
    // a missing value.
    EXPECT_EQ(Registry::readString(RootKey::LocalMachine, "SOFTWARE\\A", "Empty"), "");
    // A value of the other type reads as missing; a write replaces the type.
    EXPECT_FALSE(Registry::readDword(RootKey::LocalMachine, "SOFTWARE\\A", "Path"));
    EXPECT_FALSE(Registry::readString(RootKey::LocalMachine, "SOFTWARE\\A", "Number"));
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, "SOFTWARE\\A", "Number", "now text"));
    EXPECT_EQ(Registry::readString(RootKey::LocalMachine, "SOFTWARE\\A", "Number"), "now text");
    EXPECT_FALSE(Registry::readDword(RootKey::LocalMachine, "SOFTWARE\\A", "Number"));
    // Line breaks are escaped: every value stays on its own line.
    EXPECT_NE(
        readFile(m_machine).find(
            "\"Path\"=\"C:\\\\Program Files\\\\\\\"quoted\\\" \\\\\\\\server\\nsecond line\\r\\n  trailing  \"\n"),
        std::string::npos);
}

TEST_F(RegistryTest, keysAndNamesIgnoreCaseAndKeepTheirFirstSpelling)
{
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, "SOFTWARE\\Brenmark\\Korvale v1", "ServerName", "one"));
    // Differs from the first write in case and by a trailing backslash, yet must land on the same
    // value. The file keeps the spelling ServerName and takes the new text "two".
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, "software\\BRENMARK\\korvale V1\\", "SERVERNAME", "two"));
    // Leading and doubled backslashes are dropped when the path is split. Other is a new key, but
    // its parents already exist, so its header takes their stored spelling, SOFTWARE\Brenmark, and
    // not the lower case given here.
    ASSERT_TRUE(Registry::writeDword(RootKey::LocalMachine, "\\software\\\\brenmark\\Other", "Level", 1));
    EXPECT_EQ(Registry::readString(RootKey::LocalMachine, "Software\\Brenmark\\KORVALE V1", "servername"), "two");
    EXPECT_EQ(Registry::readDword(RootKey::LocalMachine, "SOFTWARE\\BRENMARK\\OTHER", "LEVEL"), 1u);
    EXPECT_EQ(readFile(m_machine), "REGEDIT4\n\n"
                                   "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brenmark\\Korvale v1]\n"
                                   "\"ServerName\"=\"two\"\n\n"
                                   "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brenmark\\Other]\n"
                                   "\"Level\"=dword:00000001\n\n");
}

TEST_F(RegistryTest, listsDirectSubKeysInFileOrder)
{
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, "SOFTWARE\\Brenmark\\Zeta", "a", "1"));
    // Creates a header for the deepest key alone. Alpha and Deep have none of their own at this
    // point, but they still have to show up as sub-keys of their parents.
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, "SOFTWARE\\Brenmark\\Alpha\\Deep\\Deeper", "a", "1"));
    // Same key as Alpha apart from case, so the listing below must name it once, in the spelling
    // seen first.
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, "SOFTWARE\\Brenmark\\alpha", "a", "1"));
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, "SOFTWARE\\Brenmark", "a", "1"));
    // Shares the leading characters of Brenmark without being below it. A plain prefix comparison
    // would wrongly list something for it under Brenmark; the match has to end at a backslash.
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, "SOFTWARE\\BrenmarkX", "a", "1"));
    EXPECT_EQ(Registry::subKeys(RootKey::LocalMachine, "software\\brenmark"),
              (std::vector<std::string>{"Zeta", "Alpha"}));
    EXPECT_EQ(Registry::subKeys(RootKey::LocalMachine, "SOFTWARE"),
              (std::vector<std::string>{"Brenmark", "BrenmarkX"}));
    // The empty path stands for the root itself and lists its top-level keys.
    EXPECT_EQ(Registry::subKeys(RootKey::LocalMachine, ""), (std::vector<std::string>{"SOFTWARE"}));
    EXPECT_EQ(Registry::subKeys(RootKey::LocalMachine, "SOFTWARE\\Brenmark\\Alpha"),
              (std::vector<std::string>{"Deep"}));
    EXPECT_TRUE(Registry::subKeys(RootKey::LocalMachine, "SOFTWARE\\Brenmark\\Zeta").empty());
    EXPECT_TRUE(Registry::subKeys(RootKey::CurrentUser, "SOFTWARE").empty());
}

TEST_F(RegistryTest, deletesValuesAndWholeKeys)
{
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, "SOFTWARE\\A\\B", "x", "1"));
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, "SOFTWARE\\A\\B", "y", "2"));
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, "SOFTWARE\\A\\B\\C", "z", "3"));
    // BC begins with the same letters as B but is a sibling, so it has to survive the deletion of
    // B.
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, "SOFTWARE\\A\\BC", "w", "4"));

    EXPECT_TRUE(Registry::deleteValue(RootKey::LocalMachine, "software\\a\\b", "X"));
    EXPECT_FALSE(Registry::readString(RootKey::LocalMachine, "SOFTWARE\\A\\B", "x"));
    EXPECT_EQ(Registry::readString(RootKey::LocalMachine, "SOFTWARE\\A\\B", "y"), "2");
    // Deleting is idempotent: x went two steps earlier, and the next line names a key that was not
    // there at all, yet both calls report success.
    EXPECT_TRUE(Registry::deleteValue(RootKey::LocalMachine, "SOFTWARE\\A\\B", "x"));
    EXPECT_TRUE(Registry::deleteValue(RootKey::LocalMachine, "SOFTWARE\\Missing", "x"));

    // Takes the key with everything below it, so B and B\C go while BC stays. Case is ignored here
    // too.
    EXPECT_TRUE(Registry::deleteKey(RootKey::LocalMachine, "SOFTWARE\\a\\b"));
    EXPECT_FALSE(Registry::readString(RootKey::LocalMachine, "SOFTWARE\\A\\B", "y"));
    EXPECT_FALSE(Registry::readString(RootKey::LocalMachine, "SOFTWARE\\A\\B\\C", "z"));
    EXPECT_EQ(Registry::readString(RootKey::LocalMachine, "SOFTWARE\\A\\BC", "w"), "4");
    EXPECT_EQ(Registry::subKeys(RootKey::LocalMachine, "SOFTWARE\\A"), (std::vector<std::string>{"BC"}));
    EXPECT_TRUE(Registry::deleteKey(RootKey::LocalMachine, "SOFTWARE\\A\\B"));
    // An empty path would mean the whole root, and that is refused.
    EXPECT_FALSE(Registry::deleteKey(RootKey::LocalMachine, ""));

    // Deleting from a root without a hive file succeeds, as there is nothing to remove, and must
    // not create the file as a side effect.
    EXPECT_TRUE(Registry::deleteKey(RootKey::Users, "Anything"));
    EXPECT_FALSE(std::filesystem::exists(Registry::hiveFile(RootKey::Users)));
}

// Replacements of each file, counted through the writer's test hook.
std::map<std::filesystem::path, int> replacements;
// Counts the rename step alone, as that is when the new file takes the place of the old one; other
// steps of the same write are ignored. The counts sit in a global because a plain function has
// nowhere else to keep them.
void countReplacement(platform::AtomicFile::Step step, const std::filesystem::path& file)
{
    if (step == platform::AtomicFile::Step::Renamed)
        ++replacements[file];
}

TEST_F(RegistryTest, aBatchReplacesEachHiveOnceWithWhatTheSeparateWritesLeave)
{
    const std::filesystem::path user = Registry::hiveFile(RootKey::CurrentUser);
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, "SOFTWARE\\A\\B", "x", "old"));
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, "SOFTWARE\\A\\C", "y", "gone"));
    ASSERT_TRUE(Registry::writeString(RootKey::CurrentUser, "Software\\U", "p", "secret"));
    // Both files are saved here so that the same changes can run twice from the same start: first
    // as separate writes, whose result becomes the reference, then inside a batch.
    const std::string machineBefore = readFile(m_machine);
    const std::string userBefore = readFile(user);
    // Five changes over two hives: three for the machine (a text, a dword, a deleted key) and two
    // for the user (a deleted value, a new text). The results are not checked here; the file
    // contents are compared instead.
    const auto writeAll = [] {
        Registry::writeString(RootKey::LocalMachine, "SOFTWARE\\A\\B", "x", "new");
        Registry::writeDword(RootKey::LocalMachine, "SOFTWARE\\A\\B", "n", 30);
        Registry::deleteKey(RootKey::LocalMachine, "SOFTWARE\\A\\C");
        Registry::deleteValue(RootKey::CurrentUser, "Software\\U", "p");
        Registry::writeString(RootKey::CurrentUser, "Software\\U", "q", "kept");
    };
    writeAll();
    const std::string machineAfter = readFile(m_machine);
    const std::string userAfter = readFile(user);
    // Puts the starting contents back. The counter is cleared and the hook installed after this,
    // so the separate writes of the reference run are not counted.
    writeFile(m_machine, machineBefore);
    writeFile(user, userBefore);

    replacements.clear();
    platform::AtomicFile::setStepHook(countReplacement);
    {
        // Goes out of scope without commit(), so its changes are dropped. It runs with the hook in
        // place, which means a replacement made by it would also upset the counts at the end.
        platform::RegistryBatch dropped;
        writeAll();
    }
    EXPECT_EQ(readFile(m_machine), machineBefore) << "a batch that is not committed writes nothing";
    platform::RegistryBatch batch;
    writeAll();
    // Reads during an open batch still see the file: "new" is pending and shows up after the
    // commit.
    EXPECT_EQ(Registry::readString(RootKey::LocalMachine, "SOFTWARE\\A\\B", "x"), "old");
    // commit() returns an empty optional on success and a failure with file and error otherwise.
    EXPECT_FALSE(batch.commit().has_value());
    platform::AtomicFile::setStepHook(nullptr);

    EXPECT_EQ(readFile(m_machine), machineAfter);
    EXPECT_EQ(readFile(user), userAfter);
    // Three machine changes and two user changes end in one rename per hive. Comparing the whole
    // map also shows that no other file was renamed.
    EXPECT_EQ(replacements, (std::map<std::filesystem::path, int>{{m_machine, 1}, {user, 1}}));
}

TEST_F(RegistryTest, aBatchThatCannotWriteItsHiveSaysWhichAndWhy)
{
    // A directory at the hive's path makes reading or replacing it as a file fail, which does not
    // depend on permissions and so also works when the tests run as root.
    std::filesystem::create_directories(m_machine);
    platform::RegistryBatch batch;
    // Inside a batch the write is merely recorded, so it reports success; the error surfaces in
    // commit().
    EXPECT_TRUE(Registry::writeString(RootKey::LocalMachine, "SOFTWARE\\A", "x", "1"));
    const auto failure = batch.commit();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->file, m_machine);
    EXPECT_EQ(failure->error, std::errc::is_a_directory);
}

TEST_F(RegistryTest, missingHiveReadsNothingAndIsCreatedOnWrite)
{
    EXPECT_FALSE(Registry::readString(RootKey::LocalMachine, "SOFTWARE\\A", "x"));
    EXPECT_FALSE(Registry::readDword(RootKey::LocalMachine, "SOFTWARE\\A", "x"));
    // Removes the folder as well as the hive, so the write has to create both.
    std::filesystem::remove_all(m_prefix.path() / "registry");
    ASSERT_TRUE(Registry::writeDword(RootKey::LocalMachine, "SOFTWARE\\A", "x", 5));
    EXPECT_EQ(Registry::readDword(RootKey::LocalMachine, "SOFTWARE\\A", "x"), 5u);
    // A key's header takes one line, so a path with a line break could not be stored and read
    // back; it is refused.
    EXPECT_FALSE(Registry::writeString(RootKey::LocalMachine, "SOFTWARE\\Bad\nKey", "x", "1"));
}

TEST_F(RegistryTest, readsHandWrittenHives)
{
    // Packs in the liberties a hand-edited file may take: a byte-order mark, a root in lower case,
    // spaces around a value and its equals sign, DWORD in capitals, a dword with fewer than eight
    // digits, a hex value continued over two lines, and one name given twice in different case.
    writeFile(m_machine, "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
                         "\r\n"
                         "[hkey_local_machine\\SOFTWARE\\Vendor]\r\n"
                         "  \"Text\" = \"value\"  \r\n"
                         "\"Hex\"=DWORD:0000ABCD\r\n"
                         "\"Short\"=dword:1f\r\n"
                         "\"Binary\"=hex:01,02,\\\r\n"
                         "  03,04\r\n"
                         "@=\"default\"\r\n"
                         "\"Later\"=\"one\"\r\n"
                         "\"later\"=\"two\"\r\n");
    EXPECT_EQ(Registry::readString(RootKey::LocalMachine, "SOFTWARE\\Vendor", "Text"), "value");
    EXPECT_EQ(Registry::readDword(RootKey::LocalMachine, "SOFTWARE\\Vendor", "Hex"), 0xABCDu);
    EXPECT_EQ(Registry::readDword(RootKey::LocalMachine, "SOFTWARE\\Vendor", "Short"), 0x1Fu);
    EXPECT_EQ(Registry::readString(RootKey::LocalMachine, "SOFTWARE\\Vendor", ""), "default");
    // Of two lines with the same name the later one wins. The rewritten file below has them merged
    // into one line, at the place and in the spelling of the first.
    EXPECT_EQ(Registry::readString(RootKey::LocalMachine, "SOFTWARE\\Vendor", "LATER"), "two");
    // A hex value is neither text nor dword, so it reads as missing, though the write further down
    // has to carry it along.
    EXPECT_FALSE(Registry::readString(RootKey::LocalMachine, "SOFTWARE\\Vendor", "Binary"));

    // A write rewrites the hive in our spelling, keeps its header, mark and line breaks, and keeps
    // the values we do not interpret.
    ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, "SOFTWARE\\Vendor", "New", "n"));
    // The continued hex value is joined on one line, 1f is padded to 0000001f, and the root gets
    // its capitals. A blank line now closes the key, which the input lacked.
    EXPECT_EQ(readFile(m_machine), "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
                                   "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor]\r\n"
                                   "\"Text\"=\"value\"\r\n"
                                   "\"Hex\"=dword:0000abcd\r\n"
                                   "\"Short\"=dword:0000001f\r\n"
                                   "\"Binary\"=hex:01,02,03,04\r\n"
                                   "@=\"default\"\r\n"
                                   "\"Later\"=\"two\"\r\n"
                                   "\"New\"=\"n\"\r\n\r\n");
}

// One broken file with what must be salvaged from it. The readable values are checked before and
// after a write, the unreadable names before it.
struct DamagedHive {
    const char* name;
    std::string content;
    std::vector<std::pair<std::string, std::string>> readable; // value name -> text under SOFTWARE\A
    std::vector<const char*> unreadable;
};

TEST_F(RegistryTest, damagedHivesGiveWhatIsReadableAndSurviveAWrite)
{
    const std::string noise = testsupport::randomBytes(42, 4096);
    const std::string header = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\n";
    const std::vector<DamagedHive> cases = {
        {"empty", "", {}, {"x"}},
        {"only a BOM", "\xEF\xBB\xBF", {}, {"x"}},
        {"noise after good lines", header + "\"x\"=\"1\"\n" + noise, {{"x", "1"}}, {}},
        {"CRLF and BOM",
         "\xEF\xBB\xBFREGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\r\n\"x\"=\"1\"\r\n",
         {{"x", "1"}},
         {}},
        {"truncated in a text", header + "\"x\"=\"1\"\n\"y\"=\"tru", {{"x", "1"}}, {"y"}},
        {"truncated in a name", header + "\"x\"=\"1\"\n\"y", {{"x", "1"}}, {"y"}},
        {"truncated in a header", header + "\"x\"=\"1\"\n[HKEY_LOCAL_MA", {{"x", "1"}}, {}},
        {"escape at the end", header + "\"x\"=\"1\\", {}, {"x"}},
        {"value before any key",
         "REGEDIT4\n\"x\"=\"1\"\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\n\"y\"=\"2\"\n",
         {{"y", "2"}},
         {"x"}},
        {"key of another root", "REGEDIT4\n[HKEY_CURRENT_USER\\SOFTWARE\\A]\n\"x\"=\"1\"\n", {}, {"x"}},
        {"junk after a text", header + "\"x\"=\"1\" junk\n\"y\"=\"2\"\n", {{"y", "2"}}, {"x"}},
        {"bad dwords", header + "\"x\"=dword:xyz\n\"y\"=dword:123456789\n\"z\"=\"3\"\n", {{"z", "3"}}, {}},
        {"missing equals", header + "\"x\" \"1\"\n\"y\"=\"2\"\n", {{"y", "2"}}, {"x"}},
        {"embedded NUL", header + std::string("\"x\"=\"a\0b\"\n", 10), {{"x", std::string("a\0b", 3)}}, {}},
        {"backslashes ending a binary value", header + "\"x\"=\"1\"\n\"b\"=hex:01\\\\\\", {{"x", "1"}}, {}},
        {"continued value that reads as a dword", header + "\"n\"=D\\\nWORD:A\n\"x\"=\"1\"\n", {{"x", "1"}}, {}},
    };
    for (const DamagedHive& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(m_machine, c.content);
        for (const auto& [name, text] : c.readable)
            EXPECT_EQ(Registry::readString(RootKey::LocalMachine, "SOFTWARE\\A", name), text);
        for (const char* name : c.unreadable)
            EXPECT_FALSE(Registry::readString(RootKey::LocalMachine, "SOFTWARE\\A", name)) << name;
        // The write has to succeed for every case, the empty file included, so damage inside a
        // hive does not block it.
        ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, "SOFTWARE\\A", "written", "w"));
        EXPECT_EQ(Registry::readString(RootKey::LocalMachine, "SOFTWARE\\A", "written"), "w");
        for (const auto& [name, text] : c.readable)
            EXPECT_EQ(Registry::readString(RootKey::LocalMachine, "SOFTWARE\\A", name), text) << "after the write";

        // What a write made reads back as it was: the next write changes its own line only.
        std::string expected = readFile(m_machine);
        const std::string line = "\"written\"=\"w\"";
        // Stops here if the line is missing, as replace() at npos would throw.
        ASSERT_NE(expected.find(line), std::string::npos);
        expected.replace(expected.find(line), line.size(), "\"written\"=\"again\"");
        ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, "SOFTWARE\\A", "written", "again"));
        EXPECT_EQ(readFile(m_machine), expected);
    }
}

TEST_F(RegistryTest, readersNeverSeeAHalfWrittenHive)
{
    // The padding puts at least 5000 bytes of text in front of the key Z, so a reader that caught
    // a partly written file would probably miss Value.
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, "SOFTWARE\\Padding\\K" + std::to_string(i), "v",
                                          std::string(100, 'p')));
    ASSERT_TRUE(Registry::writeDword(RootKey::LocalMachine, "SOFTWARE\\Z", "Value", 1));
    const std::filesystem::path stop = m_prefix.path() / "stop";

    testsupport::ChildProcesses children;
    std::vector<pid_t> readers;
    for (int i = 0; i < 3; ++i) {
        readers.push_back(children.spawn([&] {
            long reads = 0;
            // Goes on until the stop file appears, but makes at least one read, in case the writer
            // finishes before this process gets to run.
            while (!std::filesystem::exists(stop) || reads == 0) {
                const std::optional<std::uint32_t> value =
                    Registry::readDword(RootKey::LocalMachine, "SOFTWARE\\Z", "Value");
                // An empty optional differs from both numbers, so a missing value fails the reader
                // just as a wrong one does.
                if (value != 1u && value != 2u)
                    return 1;
                ++reads;
            }
            return 0;
        }));
    }
    const pid_t writer = children.spawn([&] {
        for (int i = 0; i < 300; ++i) {
            // Alternates between 1 and 2, the two values the readers accept; the hive starts with
            // 1.
            if (!Registry::writeDword(RootKey::LocalMachine, "SOFTWARE\\Z", "Value", 1 + i % 2))
                return 1;
        }
        return 0;
    });
    children.start();
    // The writer is awaited first and the stop file written after it, so the readers keep reading
    // through all 300 writes. Waiting for the readers first would hang, because without the stop
    // file they leave their loop on an error alone.
    EXPECT_EQ(children.wait(writer), 0);
    writeFile(stop, "");
    for (const pid_t reader : readers)
        EXPECT_EQ(children.wait(reader), 0);
}

TEST_F(RegistryTest, concurrentWritersLoseNoValue)
{
    constexpr int kWriters = 4;
    constexpr int kValues = 25;
    testsupport::ChildProcesses children;
    // Four processes write 25 values each into the same hive, every process under its own key. A
    // write has to carry over the rest of the file, so two of them overlapping without mutual
    // exclusion would lose one of the values. The number w * 100 + v is unique because v stays
    // below 100: W2\V7 holds 207.
    const std::vector<int> results = children.runTogether(kWriters, [&](int w) {
        for (int v = 0; v < kValues; ++v) {
            if (!Registry::writeDword(RootKey::LocalMachine, "SOFTWARE\\W" + std::to_string(w), "V" + std::to_string(v),
                                      static_cast<std::uint32_t>(w * 100 + v)))
                return 1;
        }
        return 0;
    });
    for (const int result : results)
        EXPECT_EQ(result, 0);
    for (int w = 0; w < kWriters; ++w) {
        for (int v = 0; v < kValues; ++v) {
            EXPECT_EQ(
                Registry::readDword(RootKey::LocalMachine, "SOFTWARE\\W" + std::to_string(w), "V" + std::to_string(v)),
                static_cast<std::uint32_t>(w * 100 + v));
        }
    }
}

// The same text in UTF-8.
std::string utf8(std::u16string_view text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // Joins a surrogate pair into one code point, with ++i consuming the low half. For D83D
        // DE00 that is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The texts used here hold
        // well-formed pairs.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size())
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        platform::Utf8::append(bytes, c);
    }
    return bytes;
}

std::u16string withLineFeeds(std::u16string text)
{
    // Erasing the CR moves the LF to the same index, so the search can resume there. A CR without
    // a following LF is left alone.
    for (std::size_t at = text.find(u"\r\n"); at != std::u16string::npos; at = text.find(u"\r\n", at))
        text.erase(at, 1);
    return text;
}

// An export of the registry editor, with its wrapped binary values.
constexpr std::u16string_view kExport =
    u"Windows Registry Editor Version 5.00\r\n"
    u"\r\n"
    u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor]\r\n"
    u"@=\"default\"\r\n"
    u"\"Path\"=\"C:\\\\Program Files\\\\Vendor\\\\say \\\"hi\\\".exe\"\r\n"
    u"\"Count\"=dword:0000002a\r\n"
    u"\"Expand\"=hex(2):25,00,53,00,79,00,73,00,74,00,65,00,6d,00,52,00,6f,00,6f,00,74,\\\r\n"
    u"  00,25,00,5c,00,61,00,00,00\r\n"
    u"\"Multi\"=hex(7):6f,00,6e,00,65,00,00,00,74,00,77,00,6f,00,00,00,00,00\r\n"
    u"\"Quad\"=hex(b):01,00,00,00,00,00,00,00\r\n"
    u"\"Name\"=\"Zo\u00eb \u20ac \U0001F600\"\r\n"
    u"\r\n"
    u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Sub]\r\n"
    u"\"Empty\"=\"\"\r\n"
    u"\r\n";

// The same after a write of "New": each value on one line, the new one after the key's last.
constexpr std::u16string_view kExportWritten =
    u"Windows Registry Editor Version 5.00\r\n"
    u"\r\n"
    u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor]\r\n"
    u"@=\"default\"\r\n"
    u"\"Path\"=\"C:\\\\Program Files\\\\Vendor\\\\say \\\"hi\\\".exe\"\r\n"
    u"\"Count\"=dword:0000002a\r\n"
    u"\"Expand\"=hex(2):25,00,53,00,79,00,73,00,74,00,65,00,6d,00,52,00,6f,00,6f,00,74,00,25,00,5c,00,61,00,00,"
    u"00\r\n"
    u"\"Multi\"=hex(7):6f,00,6e,00,65,00,00,00,74,00,77,00,6f,00,00,00,00,00\r\n"
    u"\"Quad\"=hex(b):01,00,00,00,00,00,00,00\r\n"
    u"\"Name\"=\"Zo\u00eb \u20ac \U0001F600\"\r\n"
    u"\"New\"=\"n\u00e9\"\r\n"
    u"\r\n"
    u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Sub]\r\n"
    u"\"Empty\"=\"\"\r\n"
    u"\r\n";

// The encoder is applied to the input and to the expected output alike, so one pair of texts
// covers all formats. A plain function pointer is enough because the lambdas capture nothing.
struct ExportFormat {
    const char* name;
    std::string (*bytes)(std::u16string_view text);
};

TEST_F(RegistryTest, readsRegistryEditorExportsAndWritesThemBackInTheirFormat)
{
    // clang-format off
    const std::vector<ExportFormat> formats = {
        {"UTF-16 LE with its mark and CRLF, as the editor saves it", [](std::u16string_view t) { return utf16WithMark(t, false); }},
        {"UTF-16 BE with its mark", [](std::u16string_view t) { return utf16WithMark(t, true); }},
        {"UTF-8 with its mark and CRLF", [](std::u16string_view t) { return "\xEF\xBB\xBF" + utf8(t); }},
        {"UTF-8 without a mark and LF", [](std::u16string_view t) { return utf8(withLineFeeds(std::u16string(t))); }},
    };
    // clang-format on
    for (const ExportFormat& format : formats) {
        SCOPED_TRACE(format.name);
        writeFile(m_machine, format.bytes(kExport));
        const std::string key = "SOFTWARE\\Vendor";
        EXPECT_EQ(Registry::readString(RootKey::LocalMachine, key, ""), "default");
        EXPECT_EQ(Registry::readString(RootKey::LocalMachine, key, "Path"),
                  "C:\\Program Files\\Vendor\\say \"hi\".exe");
        EXPECT_EQ(Registry::readDword(RootKey::LocalMachine, key, "Count"), 42u);
        // The last character lies outside the 16-bit range, so in the UTF-16 files it is a
        // surrogate pair that must become a single four-byte UTF-8 sequence.
        EXPECT_EQ(Registry::readString(RootKey::LocalMachine, key, "Name"), "Zo\xC3\xAB \xE2\x82\xAC \xF0\x9F\x98\x80");
        EXPECT_EQ(Registry::readString(RootKey::LocalMachine, key + "\\Sub", "Empty"), "");
        EXPECT_EQ(Registry::subKeys(RootKey::LocalMachine, key), std::vector<std::string>{"Sub"});

        ASSERT_TRUE(Registry::writeString(RootKey::LocalMachine, key, "New", "n\xC3\xA9"));
        // Compares bytes, so byte order, mark and line breaks all have to survive the write. The
        // added text has a non-ASCII letter, which has to be encoded in the file's own format.
        EXPECT_EQ(readFile(m_machine), format.bytes(kExportWritten));
    }
}

// The identity of a file that must not be replaced, and its first bytes.
struct FileState {
    // Replacing a file by renaming another over it changes the inode even when the bytes are
    // equal, so this catches a rewrite that the contents would hide.
    ino_t inode = 0;
    off_t size = 0;
    std::string head;

    static FileState of(const std::filesystem::path& file)
    {
        struct stat info {};
        EXPECT_EQ(::stat(file.c_str(), &info), 0);
        // Reads at most 64 KiB, which keeps the 1 GiB case cheap; the size covers a change in
        // length beyond that.
        return {info.st_ino, info.st_size, testsupport::readHead(file, 1 << 16)};
    }
    bool operator==(const FileState&) const = default;
};

std::vector<std::pair<std::filesystem::path, std::error_code>> reported;
// Keeps repeats, because the test checks how many reports arrive as well as what they say.
void recordFailure(const std::filesystem::path& file, const std::error_code& error)
{
    reported.emplace_back(file, error);
}

// The builder is a std::function since some of the lambdas capture the test's local strings. The
// flag picks which of the two expected errors applies: the size bound or a first line that is not
// a registry header.
struct UnreadableHive {
    const char* name;
    std::function<void(const std::filesystem::path& file)> make;
    bool tooLarge;
};

TEST_F(RegistryTest, aHiveItCannotReadIsNeverReplacedAndTheFailureSaysWhichAndWhy)
{
    const std::string noise = testsupport::randomBytes(7, 4096);
    // A valid hive, so the two oversized cases built from it can be refused for their size alone.
    // resize_file() extends it with zeros, and the other case pads it with line feeds to exactly
    // kMaxSize + 1 bytes.
    const std::string real = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor]\n\"Path\"=\"C:\\\\x\"\n\n";
    // clang-format off
    const std::vector<UnreadableHive> cases = {
        {"random bytes", [&](const auto& file) { writeFile(file, noise); }, false},
        {"an export without its byte-order mark", [](const auto& file) { writeFile(file, utf16WithMark(kExport, false).substr(2)); }, false},
        {"settings text", [](const auto& file) { writeFile(file, "[General]\r\nPath=C:\\x\r\n"); }, false},
        {"zeros", [](const auto& file) { writeFile(file, ""); std::filesystem::resize_file(file, 4096); }, false},
        {"a hive grown to 1 GiB", [&](const auto& file) { writeFile(file, real); std::filesystem::resize_file(file, 1ull << 30); }, true},
        {"a hive one byte past the bound", [&](const auto& file) { writeFile(file, real + std::string(platform::AtomicFile::kMaxSize + 1 - real.size(), '\n')); }, true},
    };
    // clang-format on
    platform::HiveFile::setFailureReporter(recordFailure);
    for (const UnreadableHive& c : cases) {
        SCOPED_TRACE(c.name);
        reported.clear();
        c.make(m_machine);
        const FileState before = FileState::of(m_machine);

        EXPECT_FALSE(Registry::readString(RootKey::LocalMachine, "SOFTWARE\\Vendor", "Path"));
        EXPECT_TRUE(Registry::subKeys(RootKey::LocalMachine, "").empty());
        EXPECT_FALSE(Registry::writeString(RootKey::LocalMachine, "SOFTWARE\\Vendor", "Path", "C:\\y"));
        // Contrast this with a missing hive, where deleting succeeds: here the file exists but
        // cannot be understood, so the call must report failure.
        EXPECT_FALSE(Registry::deleteKey(RootKey::LocalMachine, "SOFTWARE\\Vendor"));
        // Declared outside the block so that it outlives the batch, which is gone before the file
        // is compared.
        std::optional<platform::RegistryBatch::Failure> failure;
        {
            platform::RegistryBatch batch;
            Registry::writeDword(RootKey::LocalMachine, "SOFTWARE\\Vendor", "Count", 1);
            failure = batch.commit();
        }
        // Taken after two reads, two direct changes and a batch: none of them may have touched the
        // file.
        EXPECT_EQ(FileState::of(m_machine), before);

        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->file, m_machine);
        if (c.tooLarge)
            EXPECT_EQ(failure->error, std::errc::file_too_large);
        else
            EXPECT_EQ(failure->error.message(), "Not a registry file (its first line is neither REGEDIT4 nor "
                                                "Windows Registry Editor Version 5.00)");
        // Five accesses were made, and three reports are expected, all with the file and error
        // that commit() returned.
        ASSERT_EQ(reported.size(), 3u);
        for (const auto& [file, error] : reported) {
            EXPECT_EQ(file, m_machine);
            EXPECT_EQ(error, failure->error);
        }
    }
    platform::HiveFile::setFailureReporter(nullptr);

    // A write that would take the hive past the bound is refused too, and a hive at the bound reads.
    reported.clear();
    writeFile(m_machine, real);
    // Text and existing hive together make exactly kMaxSize; the name, equals sign, quotes and
    // line feed around the text add 11 bytes and push the result over. The refused write must
    // leave the old file as it was.
    const std::string large(platform::AtomicFile::kMaxSize - real.size(), 'x');
    EXPECT_FALSE(Registry::writeString(RootKey::LocalMachine, "SOFTWARE\\Vendor", "Large", large));
    EXPECT_EQ(readFile(m_machine), real);
    // Padded with blank lines to exactly kMaxSize, which shows that the bound is inclusive and
    // that trailing blank lines do not disturb reading.
    writeFile(m_machine, real + std::string(platform::AtomicFile::kMaxSize - real.size(), '\n'));
    EXPECT_EQ(Registry::readString(RootKey::LocalMachine, "SOFTWARE\\Vendor", "Path"), "C:\\x");
}

} // namespace
