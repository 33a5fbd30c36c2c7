// A batch of profile writes: one replacement of each file, the same bytes as the writes made one by
// one, and a failure that names the file and the system's reason.
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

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

namespace fs = std::filesystem;
using platform::AtomicFile;
using platform::PrivateProfile;
using platform::ProfileBatch;

// Global because the step hook is a plain function with no room for a context. Each round sets it
// back to 0.
int replacements = 0;
void countReplacements(AtomicFile::Step step, const fs::path&)
{
    // Other steps reach the hook too; the rename is the one that puts the new file in place.
    if (step == AtomicFile::Step::Renamed)
        ++replacements;
}

struct Write {
    const char* section;
    const char* key;
    // nullopt deletes the key, which is different from storing an empty value.
    std::optional<std::string> value;
};

// What an editor's OK does: sets, a rewrite of one key, a value already stored, a delete, a new section.
const std::vector<Write> kWrites = {
    {"General", "PrimaryTest0Enabled", "1"},
    {"General", "PrimaryTest0Data", "10.0.0.1"},
    {"General", "Kept", "same"},
    {"General", "PrimaryAction1Name", "Café"},
    {"General", "PrimaryTest0Data", "10.0.0.2"},
    {"General", "Removed", std::nullopt},
    {"Primary", "Instance", "host\\sql"},
    {"General", "AlternateSequenceDelay", "45"},
};

void apply(const Write& write, const fs::path& file)
{
    // The view borrows the string inside write, which outlives the call. A failed ASSERT below
    // leaves just this function, not the calling test.
    const std::optional<std::string_view> value =
        write.value ? std::optional<std::string_view>(*write.value) : std::nullopt;
    ASSERT_TRUE(PrivateProfile::writeString(write.section, write.key, value, file));
}

class ProfileBatchTest : public testing::Test {
protected:
    // The hook is static and would go on counting in later tests if this one stopped before
    // removing it.
    void TearDown() override { AtomicFile::setStepHook(nullptr); }

    testsupport::TempPrefix m_prefix;
    // Initialised from m_prefix, so it must stay declared after it.
    fs::path m_file = m_prefix.path() / "Settings.ini";
};

TEST_F(ProfileBatchTest, oneReplacementGivesTheBytesOfTheWritesMadeOneByOne)
{
    // Covers differing line breaks, letter case and encodings, and a file that does not exist yet.
    // The UTF-16 text needs its length of 24 (2 bytes of mark, 11 characters of 2 bytes), since
    // its first zero byte would otherwise end it.
    const std::vector<std::pair<const char*, std::optional<std::string>>> files = {
        {"missing", std::nullopt},
        {"crlf", "[General]\r\nKept=same\r\nRemoved=x\r\n\r\n[Other]\r\nA=1\r\n"},
        {"lfWithoutLastBreak", "; comment\n[general]\nremoved = y\nKept=old"},
        {"utf8Bom", "\xEF\xBB\xBF[General]\nPrimaryAction1Name=Zoë\n"},
        {"ansi", "[General]\r\nPrimaryAction1Name=Zo\xEB\r\n"},
        {"utf16", std::string("\xFF\xFE[\0G\0e\0n\0e\0r\0a\0l\0]\0\r\0\n\0", 24)},
    };
    for (const auto& [name, content] : files) {
        SCOPED_TRACE(name);
        const fs::path separate = m_prefix.path() / (std::string(name) + ".separate.ini");
        const fs::path batched = m_prefix.path() / (std::string(name) + ".batched.ini");
        if (content) {
            writeFile(separate, *content);
            writeFile(batched, *content);
        }
        for (const Write& write : kWrites)
            apply(write, separate);

        replacements = 0;
        // Set after the separate writes, so that just those of the batch are counted.
        AtomicFile::setStepHook(countReplacements);
        {
            ProfileBatch batch;
            for (const Write& write : kWrites)
                apply(write, batched);
            EXPECT_EQ(readFile(batched), content.value_or(std::string())) << "written before the commit";
            EXPECT_FALSE(batch.commit().has_value());
        }
        AtomicFile::setStepHook(nullptr);
        // Eight writes, among them two to the same key, must end in a single rename.
        EXPECT_EQ(replacements, 1);
        EXPECT_EQ(readFile(batched), readFile(separate));
    }
}

TEST_F(ProfileBatchTest, writesLeftUncommittedAreDroppedAndLaterWritesGoStraightToTheFile)
{
    writeFile(m_file, "[General]\r\nA=1\r\n");
    {
        ProfileBatch batch;
        apply({"General", "A", "2"}, m_file);
        {
            // The inner batch takes over gathering. Its commit writes B alone; A=2 still waits in
            // the outer batch, so the file keeps A=1.
            ProfileBatch inner;
            apply({"General", "B", "inner"}, m_file);
            EXPECT_FALSE(inner.commit().has_value());
        }
        EXPECT_EQ(readFile(m_file), "[General]\r\nA=1\r\nB=inner\r\n");
        apply({"General", "C", "outer"}, m_file); // the enclosing batch gathers again
        EXPECT_EQ(readFile(m_file), "[General]\r\nA=1\r\nB=inner\r\n");
    }
    // The outer batch ended without a commit, so A=2 and C=outer are gone, while the inner batch's
    // B stays.
    EXPECT_EQ(readFile(m_file), "[General]\r\nA=1\r\nB=inner\r\n");
    apply({"General", "A", "3"}, m_file);
    EXPECT_EQ(readFile(m_file), "[General]\r\nA=3\r\nB=inner\r\n");
}

// Runs a batch against a file the system will not let us replace; the child process may change
// its mounts without touching the machine's. 0: reported as expected; 77: the set-up is not possible here.
int commitAgainst(const fs::path& file, int expectedError)
{
    const std::string before = readFile(file);
    ProfileBatch batch;
    // The write itself must succeed, as it is merely gathered; the trouble may show at the commit
    // and not before. Results 1 to 4 tell which check failed.
    if (!PrivateProfile::writeString("General", "Key", "new", file))
        return 1;
    const auto failure = batch.commit();
    if (!failure || failure->file != file || failure->error.value() != expectedError)
        return 2;
    if (readFile(file) != before)
        return 3;
    // The folder itself may be missing. With an error code the iterator is then simply empty
    // instead of throwing.
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(file.parent_path(), missing)) {
        // A failed replacement must not leave its temporary file beside the target.
        if (entry.path().filename().string().find(".tmp-") != std::string::npos)
            return 4;
    }
    return 0;
}

TEST_F(ProfileBatchTest, aFileThatCannotBeReplacedIsReportedWithItsReasonAndLeftAsItWas)
{
    // Tests run as root, for whom the mode bits stop nothing: a folder in the file's place, an
    // immutable file and a full file system do.
    fs::create_directories(m_file);
    EXPECT_EQ(commitAgainst(m_file, EISDIR), 0);
    EXPECT_EQ(commitAgainst(m_prefix.path() / "missing folder" / "Settings.ini", ENOENT), 0);

    const fs::path immutable = m_prefix.path() / "Immutable.ini";
    writeFile(immutable, "[General]\r\nKey=old\r\n");
    // chattr fails where the file system or the rights do not allow it, and the case is then
    // skipped.
    if (std::system(("chattr +i '" + immutable.string() + "' 2>/dev/null").c_str()) == 0) {
        EXPECT_EQ(commitAgainst(immutable, EPERM), 0);
        // The flag has to go, or the temporary folder could not be deleted.
        EXPECT_EQ(std::system(("chattr -i '" + immutable.string() + "'").c_str()), 0);
    }

    const fs::path full = m_prefix.path() / "full";
    fs::create_directories(full);
    testsupport::ChildProcesses children;
    const pid_t child = children.spawn([&] {
        // MS_PRIVATE, applied to the whole tree, keeps the tmpfs mounted next from spreading back
        // to the parent's mounts.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", full.c_str(), "tmpfs", 0, "size=16k") != 0)
            return 77;
        // Written while there is still room, so there is old content that must survive the failed
        // commit.
        writeFile(full / "Settings.ini", "[General]\r\nKey=old\r\n");
        std::ofstream filler(full / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        // Flushing after each block sends it to the file system at once, so the loop stops as soon
        // as the 16k are used up.
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {}
        return commitAgainst(full / "Settings.ini", ENOSPC);
    });
    children.start();
    const int result = children.wait(child);
    // The child can report only through its exit code; 77 means it could not mount, so nothing is
    // judged.
    if (result != 77) {
        EXPECT_EQ(result, 0) << "disk full";
    }
}

} // namespace
