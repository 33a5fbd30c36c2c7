// Replacing files: a read-only file stays as it is, a FIFO or a held lock never holds the writer,
// and a change of several files replaces all of them or none.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/FileError.h"
#include "platform/Registry.h"
#include "tests/support/HeldLock.h"
#include "tests/support/TempPrefix.h"
#include "tests/support/TestFiles.h"

using namespace korvale;

namespace {

namespace fs = std::filesystem;
using platform::AtomicFile;
using platform::FileError;
using testsupport::readFile;
using testsupport::writeFile;

// A change to `text`, for a file alone or as part of several.
auto setTo(const std::string& text)
{
    return [text](const std::optional<std::string>&, auto&...) { return std::optional<std::string>(text); };
}

mode_t modeOf(const fs::path& file)
{
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Every file in the folder whose name shows a writer's leftover.
std::vector<std::string> leftovers(const fs::path& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".tmp-") != std::string::npos || name.find(".intent-") != std::string::npos
            || name.ends_with(".pending"))
            found.push_back(name);
    }
    return found;
}

// A writer that would wait for ever fails the test instead of hanging it.
class Watchdog final {
public:
    Watchdog() { ::alarm(60); }
    ~Watchdog() { ::alarm(0); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
};

// Holds `<file>.lock` as another program would.
void holdLock(std::optional<testsupport::HeldLock>& held, const fs::path& file)
{
    const fs::path lock = file.string() + ".lock";
    if (!fs::exists(lock))
        writeFile(lock, "");
    held.emplace(lock);
    EXPECT_TRUE(held->held());
}

class AtomicFileTest : public testing::Test {
protected:
    void TearDown() override { AtomicFile::setStepHook(nullptr); }

    testsupport::TempPrefix m_prefix;
    fs::path m_settings = m_prefix.path() / "Settings.ini";
    fs::path m_hive = m_prefix.path() / "registry" / "HKEY_LOCAL_MACHINE.reg";
};

TEST_F(AtomicFileTest, aFileThatGrantsNoWriteIsNeverReplacedEvenByRoot)
{
    // Tests run as root, whom the mode bits would not stop: the read-only mode binds him too.
    const std::string settings = "[General]\r\nPrimaryTest0Data=10.0.0.1\r\n";
    writeFile(m_settings, settings);
    fs::permissions(m_settings, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::error_code error;
    EXPECT_FALSE(AtomicFile::update(m_settings, 0600, setTo("[General]\r\n"), error));
    EXPECT_EQ(error, std::errc::permission_denied);
    EXPECT_EQ(error.message(), "Permission denied");
    EXPECT_EQ(readFile(m_settings), settings);
    EXPECT_EQ(modeOf(m_settings), 0444u);

    ASSERT_TRUE(platform::Registry::writeString(platform::RootKey::LocalMachine, "SOFTWARE\\Brenmark", "A", "1"));
    const fs::path hive = platform::Registry::hiveFile(platform::RootKey::LocalMachine);
    const std::string hiveBefore = readFile(hive);
    fs::permissions(hive, fs::perms::owner_read);
    EXPECT_FALSE(platform::Registry::writeString(platform::RootKey::LocalMachine, "SOFTWARE\\Brenmark", "A", "2"));
    EXPECT_EQ(readFile(hive), hiveBefore);

    // A write that changes nothing writes nothing, so it is no refusal.
    EXPECT_TRUE(
        AtomicFile::update(m_settings, 0600, [](const auto&) -> std::optional<std::string> { return std::nullopt; }));
}

TEST_F(AtomicFileTest, aFifoOrAHeldLockIsReportedAfterABoundedWaitAndTheFileIsLeftAsItWas)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path& file)> prepare;
        std::error_code expected;
        const char* named; // what the failure names: the file, or its lock
    };
    std::optional<testsupport::HeldLock> held;
    // clang-format off
    const Case cases[] = {
        {"lock held by another program", [&](const fs::path& file) { holdLock(held, file); }, FileError::BeingChanged, ""},
        {"FIFO as the lock", [](const fs::path& file) { ::mkfifo((file.string() + ".lock").c_str(), 0600); }, FileError::NotARegularFile, ".lock"},
        {"FIFO as the file", [](const fs::path& file) { fs::remove(file); ::mkfifo(file.c_str(), 0600); }, FileError::NotARegularFile, ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = m_prefix.path() / (std::string(c.name) + ".ini");
        writeFile(file, "old");
        c.prepare(file);
        std::optional<AtomicFile::Failure> failure;
        {
            Watchdog watchdog;
            failure = AtomicFile::updateTogether({{file, 0600, setTo("new")}});
            if (!fs::is_regular_file(file)) {
                EXPECT_FALSE(AtomicFile::read(file).has_value());
            }
        }
        held.reset();
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->error, c.expected) << failure->error.message();
        EXPECT_EQ(failure->file, file.string() + c.named);
        if (fs::is_regular_file(file)) {
            EXPECT_EQ(readFile(file), "old");
        }
    }
    EXPECT_EQ(platform::make_error_code(FileError::BeingChanged).message(),
              "The file is being changed by another program");
}

// Settings.ini and the hive changed as one; the hive's part fails in several ways.
TEST_F(AtomicFileTest, whenOneFileOfAChangeFailsTheOthersAreLeftOrPutBackByteForByte)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::error_code expected;
    };
    std::optional<testsupport::HeldLock> held;
    // The rename itself fails once Settings.ini has been replaced: it must be put back.
    static fs::path s_hive;
    s_hive = m_hive;
    const auto hiveBecomesAFolder = [](AtomicFile::Step step, const fs::path& file) {
        if (step == AtomicFile::Step::Renamed && file.filename() == "Settings.ini") {
            fs::remove(s_hive);
            fs::create_directories(s_hive / "in the way");
        }
    };
    // clang-format off
    const Case cases[] = {
        {"hive is a folder", [&] { fs::remove(m_hive); fs::create_directories(m_hive); }, std::make_error_code(std::errc::is_a_directory)},
        {"hive is read-only", [&] { fs::permissions(m_hive, fs::perms::owner_read); }, std::make_error_code(std::errc::permission_denied)},
        {"hive's lock is held", [&] { holdLock(held, m_hive); }, FileError::BeingChanged},
        {"hive cannot be renamed", [&] { AtomicFile::setStepHook(hiveBecomesAFolder); }, std::make_error_code(std::errc::is_a_directory)},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_hive);
        fs::create_directories(m_hive.parent_path());
        const std::string settings = "[General]\r\nPrimaryTest3Enabled=0\r\n";
        writeFile(m_settings, settings);
        fs::permissions(m_settings, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        writeFile(m_hive, "REGEDIT4\r\n");
        c.prepare();
        const std::optional<AtomicFile::Failure> failure =
            AtomicFile::updateTogether({{m_settings, 0600, setTo("[General]\r\nPrimaryTest3Enabled=1\r\n")},
                                        {m_hive, 0600, setTo("REGEDIT4\r\n[A]\r\n")}});
        AtomicFile::setStepHook(nullptr);
        held.reset();
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->file, m_hive);
        EXPECT_EQ(failure->error, c.expected) << failure->error.message();
        EXPECT_EQ(readFile(m_settings), settings);
        EXPECT_EQ(modeOf(m_settings), 0640u);
        EXPECT_EQ(leftovers(m_prefix.path()), std::vector<std::string>{});
        EXPECT_EQ(leftovers(m_hive.parent_path()), std::vector<std::string>{});
    }
}

// A writer killed between the renames of a change of two files; the next reader of either file
// completes the change before it reads.
TEST_F(AtomicFileTest, aChangeOfTwoFilesLeftPartWayIsCompletedByTheNextReaderOfEither)
{
    for (const bool readSettings : {true, false}) {
        SCOPED_TRACE(readSettings ? "reads Settings.ini" : "reads the hive");
        fs::remove_all(m_hive.parent_path());
        fs::create_directories(m_hive.parent_path());
        writeFile(m_settings, "old settings");
        writeFile(m_hive, "old hive");
        // The writer stops after its first rename and lets its locks go, as a killed one does.
        AtomicFile::setStepHook([](AtomicFile::Step step, const fs::path&) {
            if (step == AtomicFile::Step::FolderSynced)
                throw std::runtime_error("killed");
        });
        EXPECT_THROW(
            AtomicFile::updateTogether({{m_settings, 0600, setTo("new settings")}, {m_hive, 0600, setTo("new hive")}}),
            std::runtime_error);
        AtomicFile::setStepHook(nullptr);
        ASSERT_EQ(readFile(m_settings), "new settings");
        ASSERT_EQ(readFile(m_hive), "old hive");

        EXPECT_EQ(AtomicFile::read(readSettings ? m_settings : m_hive), readSettings ? "new settings" : "new hive");
        EXPECT_EQ(readFile(m_settings), "new settings");
        EXPECT_EQ(readFile(m_hive), "new hive");
        // The other file's note stays until that file is next read or written; it points at nothing now.
        AtomicFile::read(readSettings ? m_hive : m_settings);
        EXPECT_EQ(leftovers(m_prefix.path()), std::vector<std::string>{});
        EXPECT_EQ(leftovers(m_hive.parent_path()), std::vector<std::string>{});
    }
}

} // namespace
