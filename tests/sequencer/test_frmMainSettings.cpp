// The settings commands behind the optional password: the masked prompt, the digest comparison,
// and the agents, which run on while the prompt is open and end only once it has passed.
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QTest>

#include "dialogs/frmGoodInputBox.h"
#include "dialogs/frmOptions.h"
#include "dialogs/frmTestsAndActions.h"
#include "foundation/modCrypt.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "platform/ui/MessageBoxQt.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/sequencer/SequencerTestSupport.h"
#include "tests/support/UiTestSupport.h"
#include "tests/support/WhenShown.h"

using namespace korvale;
using uitest::child;
using uitest::WhenShown;

using namespace seqtest;
using dialogs::frmGoodInputBox;
using dialogs::frmOptions;
using dialogs::frmTestsAndActions;
using platform::ui::MessageBoxQt;

namespace {

// The number the folder test is added under, and the index at which it is read back from the
// window's tests.
constexpr int kFolderTest = 1;
const std::string kMissingFolder = "/nonexistent/korvale-test-folder";

using dialogtest::click;

// None belongs to the row that expects no prompt. If one came up all the same, answer() would
// treat it like Wrong, and the check on the prompt count would fail.
enum class Answer { None, Correct, Wrong, Cancel };

// One row drives both suites, so editorOpens also stands for the options dialog. wrongMessage is a
// column of its own because a cancelled prompt opens nothing yet must not complain either.
struct PasswordCase {
    const char* name;
    bool usePassword;
    Answer answer;
    bool editorOpens;
    bool wrongMessage;
};

const PasswordCase kPasswordCases[] = {
    {"noPassword", false, Answer::None, true, false},
    {"correct", true, Answer::Correct, true, false},
    {"wrong", true, Answer::Wrong, false, true},
    {"cancelled", true, Answer::Cancel, false, false},
};

// A loaded window whose folder test's agent is running, with the password the row asks for.
class SettingsPassword : public testing::TestWithParam<PasswordCase> {
protected:
    // The digest is stored in every row, so in noPassword it is the switch alone, not a missing
    // password, that keeps the prompt away. The settings are written before the window is made and
    // loaded.
    void SetUp() override
    {
        MessageBoxQt::reset();
        installation.emplace();
        installation->addTest(true, kFolderTest, kMissingFolder);
        installation->settings().SetUsePassword(GetParam().usePassword);
        installation->settings().SetPassword(foundation::modCrypt::MD5("secret"));
        window = installation->makeWindow();
        ASSERT_TRUE(window->Load());
        agent = frmMainProbe::tests(*window)[kFolderTest].ProcessId;
        // Without a running agent to begin with, finding it gone later would prove nothing.
        ASSERT_TRUE(waitFor([&] { return platform::Process::isRunning(agent); }));
    }
    // Rows that refuse access leave the agent running, so it is ended here. GoogleTest also calls
    // this after a fatal failure in SetUp, when there may be no window yet.
    void TearDown() override
    {
        if (window)
            frmMainProbe::TerminateTests(*window);
    }
    // Types the row's answer into the prompt and closes it the row's way.
    void answer(frmGoodInputBox& box) const
    {
        const Answer given = GetParam().answer;
        // Cancel types the wrong password too, so that row shows that cancelling brings no message
        // even with a bad entry in the box.
        QTest::keyClicks(child<QLineEdit>(box, "Text1"),
                         given == Answer::Correct ? QStringLiteral("secret") : QStringLiteral("nope"));
        click(given == Answer::Cancel ? child<QWidget>(box, "cmdCancel") : child<QWidget>(box, "cmdOk"));
    }

    // Declared before window and therefore destroyed after it.
    std::optional<Installation> installation;
    std::unique_ptr<frmMain> window;
    // A copy of the process id, as the window's own entry goes back to 0 once the agent has been
    // ended.
    int agent = 0;
};

// Adds nothing to the fixture; the separate type gives this suite its own name, so the same table
// can be instantiated for each command.
class frmMainSettingsPassword : public SettingsPassword {};

TEST_P(frmMainSettingsPassword, theEditorOpensOnlyAfterThePasswordAndOnlyThenAreTheAgentsEnded)
{
    const PasswordCase& row = GetParam();
    // Each flag starts at the value that fails its check, so a handler that never ran cannot pass
    // for a good result.
    bool agentRanDuringPrompt = false, agentRanInEditor = true;
    bool masked = false;
    // Both handlers are in place before trigger(), because their results are read as soon as it
    // returns.
    WhenShown<frmGoodInputBox> prompted([&](frmGoodInputBox& box) {
        agentRanDuringPrompt = platform::Process::isRunning(agent);
        masked = child<QLineEdit>(box, "Text1")->echoMode() == QLineEdit::Password;
        answer(box);
    });
    WhenShown<frmTestsAndActions> editorOpened([&](frmTestsAndActions& editor) {
        agentRanInEditor = platform::Process::isRunning(agent);
        click(child<QWidget>(editor, "cmdCancel"));
    });
    // Set for every row, though only the wrong password is expected to bring up a message.
    MessageBoxQt::setNextAnswer(platform::MessageBox::Ok);
    child<QAction>(*window, "mnuOptionsTestsActions")->trigger();

    EXPECT_EQ(prompted.answered() == 1, row.usePassword);
    if (row.usePassword) {
        EXPECT_TRUE(agentRanDuringPrompt);
        EXPECT_TRUE(masked);
    }
    EXPECT_EQ(editorOpened.answered() == 1, row.editorOpens);
    if (row.editorOpens)
        EXPECT_FALSE(agentRanInEditor);
    else
        EXPECT_TRUE(platform::Process::isRunning(agent));
    const auto prompt = MessageBoxQt::lastPrompt();
    EXPECT_EQ(prompt.has_value(), row.wrongMessage);
    if (prompt) {
        EXPECT_EQ(prompt->text, QStringLiteral("The password you entered was incorrect!"));
        EXPECT_EQ(prompt->title, QStringLiteral("Brenmark Korvale"));
        EXPECT_EQ(prompt->flags, platform::MessageBox::Critical);
    }
}

// Names each instance after its row, so a failure ends in "/wrong" instead of "/2". GoogleTest
// needs these names to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Table, frmMainSettingsPassword, testing::ValuesIn(kPasswordCases),
                         [](const testing::TestParamInfo<PasswordCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

class frmMainProgramSettingsPassword : public SettingsPassword {};

// Takes the same path as the test above through the other menu command, and adds the window's
// settingsDialogOpen flag: it must be up while the dialog is open, and Run Tests must then leave
// ProcessId at 0.
TEST_P(frmMainProgramSettingsPassword, theSettingsOpenOnlyAfterThePasswordWithNoRunStartingWhileOpen)
{
    const PasswordCase& row = GetParam();
    bool agentRanDuringPrompt = false, agentRanInOptions = true;
    bool flagWhileOpen = false, runStartedWhileOpen = true;
    WhenShown<frmGoodInputBox> prompted([&](frmGoodInputBox& box) {
        agentRanDuringPrompt = platform::Process::isRunning(agent);
        answer(box);
    });
    WhenShown<frmOptions> optionsOpened([&](frmOptions& options) {
        agentRanInOptions = platform::Process::isRunning(agent);
        flagWhileOpen = frmMainProbe::settingsDialogOpen(*window);
        // A run asked for meanwhile starts no agent.
        child<QAction>(*window, "mnuRunTests")->trigger();
        runStartedWhileOpen = frmMainProbe::tests(*window)[kFolderTest].ProcessId != 0;
        click(child<QWidget>(options, "cmdCancel"));
    });
    MessageBoxQt::setNextAnswer(platform::MessageBox::Ok);
    child<QAction>(*window, "mnuProgramSettings")->trigger();

    EXPECT_EQ(prompted.answered() == 1, row.usePassword);
    if (row.usePassword) {
        EXPECT_TRUE(agentRanDuringPrompt);
    }
    EXPECT_EQ(optionsOpened.answered() == 1, row.editorOpens);
    // Checked in every row: the flag must be down after a refused password as well as after the
    // dialog has closed.
    EXPECT_FALSE(frmMainProbe::settingsDialogOpen(*window));
    if (row.editorOpens) {
        EXPECT_FALSE(agentRanInOptions);
        EXPECT_TRUE(flagWhileOpen);
        EXPECT_FALSE(runStartedWhileOpen);
        // Nothing restarts afterwards either.
        EXPECT_EQ(frmMainProbe::tests(*window)[kFolderTest].ProcessId, 0);
    } else {
        EXPECT_TRUE(platform::Process::isRunning(agent));
    }
    const auto prompt = MessageBoxQt::lastPrompt();
    EXPECT_EQ(prompt.has_value(), row.wrongMessage);
    if (prompt) {
        EXPECT_EQ(prompt->text, QStringLiteral("The password you entered was incorrect!"));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, frmMainProgramSettingsPassword, testing::ValuesIn(kPasswordCases),
                         [](const testing::TestParamInfo<PasswordCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

// Follows an edit from the dialog to the agent's command line: the new folder goes into the first
// txtUNC field, comes back as the test's Data after OK, and must reach the agent as
// "Data=/nonexistent/korvale-edited-folder".
TEST(frmMainTestsAndActions, anOkReloadsTheSavedSequenceAndRunTestsStartsItsAgents)
{
    Installation installation;
    installation.addTest(true, kFolderTest, kMissingFolder);
    installation.addAction(true, "first");
    auto window = installation.makeWindow();
    ASSERT_TRUE(window->Load());

    const std::string folder = "/nonexistent/korvale-edited-folder";
    WhenShown<frmTestsAndActions> edit([&](frmTestsAndActions& editor) {
        child<QLineEdit>(editor, "txtUNC", 0)->setText(QString::fromStdString(folder));
        click(child<QWidget>(editor, "cmdOk"));
    });
    child<QAction>(*window, "mnuOptionsTestsActions")->trigger();
    EXPECT_EQ(edit.answered(), 1);

    // Reloaded, but nothing runs until Run Tests.
    EXPECT_EQ(frmMainProbe::tests(*window)[kFolderTest].Data, folder);
    // Zero means that the agent of the old folder is no longer recorded and that the reload has
    // not started another.
    EXPECT_EQ(frmMainProbe::tests(*window)[kFolderTest].ProcessId, 0);
    child<QAction>(*window, "mnuRunTests")->trigger();
    const int agent = frmMainProbe::tests(*window)[kFolderTest].ProcessId;
    ASSERT_NE(agent, 0);
    ASSERT_TRUE(waitFor([&] { return platform::Process::isRunning(agent); }));
    const auto arguments = agentArgumentsOf(agent);
    // Looks for the whole argument, so an agent started with the folder from before the edit would
    // fail here.
    EXPECT_NE(std::find(arguments.begin(), arguments.end(), "Data=" + folder), arguments.end());
    // This test has no fixture whose TearDown would end the agent.
    frmMainProbe::TerminateTests(*window);
}

} // namespace
