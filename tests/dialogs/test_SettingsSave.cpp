// What the settings windows' OK does to Settings.ini and the connections' hive as a whole: one
// change, so a kill at any moment leaves the old or the new pair; and a save that fails is
// reported with the window left open and the files as they were.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTest>

#include "dialogs/frmOptions.h"
#include "dialogs/frmTestsAndActions.h"
#include "foundation/CSettings.h"
#include "foundation/modCrypt.h"
#include "foundation/modKorvale.h"
#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/WinPath.h"
#include "platform/ui/MessageBoxQt.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/AlsaTestConfig.h"
#include "tests/support/HeldLock.h"
#include "tests/support/TempPrefix.h"
#include "tests/support/UiTestSupport.h"

using namespace korvale;
using uitest::child;

using dialogs::frmOptions;
using dialogs::frmTestsAndActions;
using platform::ui::MessageBoxQt;

namespace {

namespace fs = std::filesystem;

using dialogtest::click;
using dialogtest::readFile;
using dialogtest::writeFile;

constexpr const char* kWindowVariable = "KORVALE_TEST_SAVING_WINDOW";
constexpr const char* kKillVariable = "KORVALE_TEST_KILL_AT_STEP";

// Where the editor keeps the SQL Server connections.
fs::path machineHive()
{
    return platform::Registry::hiveFile(platform::RootKey::LocalMachine);
}

// The hive as it stands; a missing hive is the empty text.
std::string hiveNow()
{
    return fs::exists(machineHive()) ? readFile(machineHive()) : std::string();
}

void restoreHive(const std::string& bytes)
{
    if (bytes.empty())
        fs::remove(machineHive());
    else
        writeFile(machineHive(), bytes);
}

// A configuration as a user leaves it: two primary actions, a password kept but not in use.
void storeOldSettings()
{
    foundation::CSettings settings;
    fs::create_directories(platform::WinPath::hostPath(settings.LogLocation()));
    settings.SetTestEnabled(true, 0, true);
    settings.SetTestData(true, 0, "127.0.0.1");
    settings.SetActionCount(true, 2);
    settings.SetActionName(true, 1, "First");
    settings.SetActionData(true, 1, "C:\\first.sh");
    settings.SetActionName(true, 2, "Second");
    settings.SetActionData(true, 2, "C:\\second.sh");
    settings.SetPassword(foundation::modCrypt::MD5("secret"));
}

std::unique_ptr<frmTestsAndActions> openEditor()
{
    auto editor = std::make_unique<frmTestsAndActions>();
    editor->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    return editor;
}

std::unique_ptr<frmOptions> openOptions()
{
    auto options = std::make_unique<frmOptions>(nullptr, [] { return false; });
    options->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(options.get()));
    return options;
}

// The user's edits: each changes several keys, so a file written key by key passes through mixes.
void editEditor(frmTestsAndActions& editor)
{
    child<QLineEdit>(editor, "txtPingServer", 0)->setText(QStringLiteral("127.0.0.2"));
    child<QCheckBox>(editor, "chkTime", 0)->setChecked(true);
    child<QLineEdit>(editor, "txtTime", 0)->setText(QStringLiteral("30"));
    child<QListWidget>(editor, "lstActions", 0)->setCurrentRow(0);
    click(child<QWidget>(editor, "cmdActionDelete", 0)); // the second action becomes the first
}

void editOptions(frmOptions& options)
{
    child<QLineEdit>(options, "txtAltDelay")->setText(QStringLiteral("45"));
    child<QCheckBox>(options, "chkPassword")->setChecked(true); // a password is kept: no password window opens
    child<QLineEdit>(options, "txtLogPath")->setText(QStringLiteral("C:\\Logs elsewhere"));
}

int stepsToKill = -1;
void killAtStep(platform::AtomicFile::Step, const fs::path& file)
{
    if ((file.filename() == "Settings.ini" || file.filename() == "HKEY_LOCAL_MACHINE.reg") && stepsToKill-- == 0)
        std::raise(SIGKILL);
}

// Run by the kill test in a process of its own, on the prefix the test made: presses OK in the
// window the test names and is killed at the step of a settings file's replacement it names.
TEST(SavingWindow, pressesOkAndIsKilledAtTheStepItIsTold)
{
    const char* window = std::getenv(kWindowVariable);
    if (!window)
        GTEST_SKIP() << "started by the kill test";
    testsupport::AlsaTestConfig alsa;
    stepsToKill = std::atoi(std::getenv(kKillVariable));
    platform::AtomicFile::setStepHook(killAtStep);
    if (std::string(window) == "editor") {
        auto editor = openEditor();
        editEditor(*editor);
        click(child<QWidget>(*editor, "cmdOk"));
        EXPECT_TRUE(editor->ChangesMade);
    } else {
        auto options = openOptions();
        editOptions(*options);
        click(child<QWidget>(*options, "cmdOk"));
        EXPECT_FALSE(options->isVisible());
    }
}

class SettingsSave : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override { MessageBoxQt::reset(); }

    testsupport::TempPrefix prefix;
    testsupport::AlsaTestConfig alsa;
};

TEST_P(SettingsSave, aKillAtEveryStepOfTheReplacementLeavesTheOldOrTheNewFileWhole)
{
    storeOldSettings();
    const std::string before = readFile(prefix.settingsFile());
    const std::string hiveBefore = hiveNow();
    std::vector<std::pair<std::string, std::string>> killed;
    std::string after;
    std::string hiveAfter;
    for (int step = 0;; ++step) {
        ASSERT_LT(step, 200) << "the save never finished";
        writeFile(prefix.settingsFile(), before);
        restoreHive(hiveBefore);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kWindowVariable, GetParam());
        environment.insert(kKillVariable, QString::number(step));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QStringLiteral("/proc/self/exe"),
                    {QStringLiteral("--gtest_filter=SavingWindow.pressesOkAndIsKilledAtTheStepItIsTold")});
        ASSERT_TRUE(child.waitForFinished(60000));
        if (child.exitStatus() == QProcess::NormalExit) {
            ASSERT_EQ(child.exitCode(), 0);
            after = readFile(prefix.settingsFile());
            hiveAfter = hiveNow();
            break;
        }
        // The next start reads the settings first, and finds what the killed OK left.
        foundation::CSettings().LogLocation();
        killed.emplace_back(readFile(prefix.settingsFile()), hiveNow());
    }
    EXPECT_NE(after, before);
    if (std::string(GetParam()) == "editor") {
        EXPECT_NE(hiveAfter, hiveBefore) << "the editor's OK changes both files";
    }
    EXPECT_FALSE(killed.empty());

    // Never the new settings beside the old connections, nor the other way round.
    for (std::size_t step = 0; step < killed.size(); ++step) {
        const auto& [settings, hive] = killed[step];
        EXPECT_TRUE((settings == before && hive == hiveBefore) || (settings == after && hive == hiveAfter))
            << "killed at step " << step << ":\n"
            << settings << "\n"
            << hive;
    }
    // What the killed writers left went with the last write.
    for (const fs::path& folder : {prefix.settingsFile().parent_path(), machineHive().parent_path()}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name.find(".tmp-") == std::string::npos && name.find(".intent-") == std::string::npos
                        && !name.ends_with(".pending"))
                << entry.path();
        }
    }
}

TEST_P(SettingsSave, aSaveThatFailsIsReportedAndTheWindowStaysOpenWithWhatWasTyped)
{
    storeOldSettings();
    const std::string window = GetParam();
    std::unique_ptr<frmTestsAndActions> editor;
    std::unique_ptr<frmOptions> options;
    if (window == "editor") {
        editor = openEditor();
        editEditor(*editor);
    } else {
        options = openOptions();
        editOptions(*options);
    }
    // Root passes every mode bit: a folder in the file's place stops every user.
    fs::remove(prefix.settingsFile());
    fs::create_directory(prefix.settingsFile());
    MessageBoxQt::setNextAnswer(platform::MessageBox::Ok);
    click(editor ? child<QWidget>(*editor, "cmdOk") : child<QWidget>(*options, "cmdOk"));

    const auto prompt = MessageBoxQt::lastPrompt();
    ASSERT_TRUE(prompt.has_value());
    const QString expected = QStringLiteral("Your settings could not be saved to %1: Is a directory.")
                                 .arg(QString::fromStdString(prefix.settingsFile().string()));
    EXPECT_EQ(prompt->text, expected);
    EXPECT_EQ(prompt->flags, platform::MessageBox::OkOnly | platform::MessageBox::Exclamation);
    EXPECT_EQ(prompt->title.toStdString(), platform::MessageBox::defaultTitle());

    const std::string log = readFile(platform::WinPath::hostPath(foundation::modKorvale::TodaysLogFile()));
    if (editor) {
        EXPECT_TRUE(editor->isVisible());
        EXPECT_FALSE(editor->ChangesMade); // the main window reloads nothing
        EXPECT_EQ(child<QLineEdit>(*editor, "txtPingServer", 0)->text(), QStringLiteral("127.0.0.2"));
        EXPECT_EQ(child<QListWidget>(*editor, "lstActions", 0)->count(), 1);
        EXPECT_NE(log.find("Tests and Actions Not Saved: " + expected.toStdString()), std::string::npos) << log;
        EXPECT_EQ(log.find("Tests and Actions Changed"), std::string::npos);
        // The SQL Server connections wait for the settings file too.
        EXPECT_FALSE(fs::exists(prefix.path() / "registry" / "HKEY_LOCAL_MACHINE.reg"));
    } else {
        EXPECT_TRUE(options->isVisible());
        EXPECT_EQ(child<QLineEdit>(*options, "txtAltDelay")->text(), QStringLiteral("45"));
        EXPECT_EQ(child<QLineEdit>(*options, "txtLogPath")->text(), QStringLiteral("C:\\Logs elsewhere"));
        EXPECT_NE(log.find("Program Settings Not Saved: " + expected.toStdString()), std::string::npos) << log;
        EXPECT_EQ(log.find("Program Settings Changed"), std::string::npos);
    }
}

// An administrator locks a kiosk's settings with the read-only mode; root is bound by it too.
TEST_P(SettingsSave, aReadOnlySettingsFileIsReportedAndLeftAsItWas)
{
    storeOldSettings();
    const std::string window = GetParam();
    std::unique_ptr<QWidget> open;
    if (window == "editor") {
        auto editor = openEditor();
        editEditor(*editor);
        open = std::move(editor);
    } else {
        auto options = openOptions();
        editOptions(*options);
        open = std::move(options);
    }
    const std::string before = readFile(prefix.settingsFile());
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(prefix.settingsFile(), readOnly);
    MessageBoxQt::setNextAnswer(platform::MessageBox::Ok);
    click(child<QWidget>(*open, "cmdOk"));

    const auto prompt = MessageBoxQt::lastPrompt();
    ASSERT_TRUE(prompt.has_value());
    const QString expected = QStringLiteral("Your settings could not be saved to %1: Permission denied.")
                                 .arg(QString::fromStdString(prefix.settingsFile().string()));
    EXPECT_EQ(prompt->text, expected);
    EXPECT_TRUE(open->isVisible());
    const std::string change = window == "editor" ? "Tests and Actions" : "Program Settings";
    const std::string log = readFile(platform::WinPath::hostPath(foundation::modKorvale::TodaysLogFile()));
    EXPECT_NE(log.find(change + " Not Saved: " + expected.toStdString()), std::string::npos) << log;
    EXPECT_EQ(log.find(change + " Changed"), std::string::npos) << log;
    EXPECT_EQ(readFile(prefix.settingsFile()), before);
    EXPECT_EQ(fs::status(prefix.settingsFile()).permissions(), readOnly);
}

// The hive holding the connections cannot be written: Settings.ini keeps the old sequences, byte
// for byte, so the next start runs what the user was told is still in force.
TEST(EditorSave, aConnectionHiveThatCannotBeWrittenIsReportedAndSettingsIniIsLeftAsItWas)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* reason;
    };
    std::optional<testsupport::HeldLock> heldLock;
    // clang-format off
    const Case cases[] = {
        {"a folder in the hive's place", [] { fs::remove(machineHive()); fs::create_directories(machineHive()); }, "Is a directory"},
        {"a read-only hive", [] { fs::permissions(machineHive(), fs::perms::owner_read); }, "Permission denied"},
        {"the hive's lock held by another program", [&] {
             writeFile(machineHive().string() + ".lock", "");
             heldLock.emplace(machineHive().string() + ".lock");
         }, "The file is being changed by another program"},
        {"a hive Korvale cannot read", [] { writeFile(machineHive(), "\x8F\x01 no hive"); },
         "Not a registry file (its first line is neither REGEDIT4 nor Windows Registry Editor Version 5.00)"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempPrefix prefix;
        testsupport::AlsaTestConfig alsa;
        MessageBoxQt::reset();
        storeOldSettings();
        const std::string before = readFile(prefix.settingsFile());
        auto editor = openEditor();
        editEditor(*editor);
        writeFile(machineHive(), "REGEDIT4\r\n");
        c.prepare();
        MessageBoxQt::setNextAnswer(platform::MessageBox::Ok);
        click(child<QWidget>(*editor, "cmdOk"));
        heldLock.reset();

        const auto prompt = MessageBoxQt::lastPrompt();
        ASSERT_TRUE(prompt.has_value());
        EXPECT_EQ(prompt->text,
                  QStringLiteral("Your settings could not be saved to %1: %2.")
                      .arg(QString::fromStdString(machineHive().string()), QString::fromLatin1(c.reason)));
        EXPECT_TRUE(editor->isVisible());
        EXPECT_FALSE(editor->ChangesMade);
        EXPECT_EQ(readFile(prefix.settingsFile()), before);
        const std::string log = readFile(platform::WinPath::hostPath(foundation::modKorvale::TodaysLogFile()));
        EXPECT_NE(log.find("Tests and Actions Not Saved: "), std::string::npos) << log;
        EXPECT_EQ(log.find("Tests and Actions Changed"), std::string::npos) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(Window, SettingsSave, testing::Values("editor", "options"));

} // namespace
