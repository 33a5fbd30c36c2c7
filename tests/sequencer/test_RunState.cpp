// The run state without a window: the tables a configuration gives, the completion rule, the
// alternate countdown, the process watch and the action run, driven by fake launchers and clocks.
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/CSettings.h"
#include "foundation/bkGeneral.h"
#include "foundation/modKorvale.h"
#include "sequencer/RunState.h"
#include "tests/support/TempPrefix.h"
#include "tests/support/TestFiles.h"

using namespace korvale;

using sequencer::RunState;

namespace {

using Next = RunState::Next;
using TestId = std::pair<bool, int>; // (primary, test type)

// A fixed time handed to the run state as its clock, so the countdown results do not depend on
// when the tests run.
const QDateTime kNow(QDate(2024, 5, 1), QTime(12, 0, 0));

// The process id the fake launcher gives the agent of a test.
std::int32_t agentOf(bool primary, int testType)
{
    // Primary agents get 1000 to 1006 and alternate ones 1007 to 1013, so the alternate test 2 has
    // 1009. No two tests share an id and none is 0, the value of an entry without an agent.
    return 1000 + (primary ? 0 : 7) + testType;
}

class RunStateTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(prefix.logFolder());
        // Both sequences are in use unless a test says otherwise; RunStateLoad sets this again
        // from its parameter.
        settings.SetUseAlternateSequence(true);
    }

    // Changes the stored settings only. The run state sees the test after the next load, so call
    // this before loadAndStart.
    void enable(const TestId& test, const std::string& data = "data")
    {
        settings.SetTestEnabled(test.first, test.second, true);
        settings.SetTestData(test.first, test.second, data);
    }

    // Numbers start at 1 and run separately for each sequence: the second primary action gets
    // number 2 even if an alternate one was added in between. The data becomes a path such as
    // "/bin/first", which the tests never execute because their launchers are fakes.
    void addAction(bool primary, const std::string& name)
    {
        const std::int32_t number = settings.ActionCount(primary) + 1;
        settings.SetActionCount(primary, number);
        settings.SetActionName(primary, number, name);
        settings.SetActionData(primary, number, "/bin/" + name);
    }

    // Loads the configuration and starts every enabled test with an agent of its own.
    void loadAndStart()
    {
        run.load(settings);
        // The launcher returns the process id of the agent it started; an empty optional would
        // mean that the start failed.
        run.startTests([](const sequencer::TestEntry& entry) -> std::optional<std::int32_t> {
            return agentOf(entry.IsPrimary, entry.TestType);
        });
    }

    const sequencer::TestEntry& entry(const TestId& test) const
    {
        // The primary tests take places 0 to 6 and the alternate ones follow from 7, so the
        // alternate test 4 is at 11. The reference is into the live table, so fetch the entry
        // again after a load.
        return run.tests()[static_cast<std::size_t>((test.first ? 0 : 7) + test.second)];
    }

    std::vector<std::string> logLines() const
    {
        // The log file's name comes with a path in backslash form, of which only the part after
        // the last backslash is used within the prefix's log folder. Without a backslash, npos + 1
        // is 0 and the whole name is kept; the cut at the first tab of a line works the same way.
        const std::string name = foundation::modKorvale::TodaysLogFile();
        std::vector<std::string> lines;
        for (const std::string& line :
             testsupport::readLines(prefix.logFolder() / name.substr(name.find_last_of('\\') + 1)))
            lines.push_back(line.substr(line.find('\t') + 1));
        return lines;
    }

    // Declared first, so it is constructed before the settings and the run state and destroyed
    // after both.
    testsupport::TempPrefix prefix;
    foundation::CSettings settings;
    RunState run;
};

// ---------------------------------------------------------------------------------------------
// The tables

class RunStateLoad : public RunStateTest, public testing::WithParamInterface<bool> {};

TEST_P(RunStateLoad, theAlternateSequenceIsLoadedOnlyWhileItIsInUse)
{
    const bool useAlternate = GetParam();
    // Set before the load, which is the moment the choice takes effect. The alternate test and
    // action below are stored in either case, so only this flag can keep them out.
    settings.SetUseAlternateSequence(useAlternate);
    enable({true, 2}, "D:");
    enable({false, 4}, "Speakers");
    addAction(true, "first");
    addAction(false, "second");
    addAction(true, "third");

    run.load(settings);

    // The layout of the table does not depend on the parameter: an unused alternate sequence still
    // has its entries, merely not enabled.
    for (std::size_t i = 0; i < run.tests().size(); ++i) {
        EXPECT_EQ(run.tests()[i].TestType, static_cast<std::int32_t>(i % 7)) << i;
        EXPECT_EQ(run.tests()[i].IsPrimary, i < 7) << i;
    }
    EXPECT_TRUE(entry({true, 2}).Enabled);
    EXPECT_EQ(entry({true, 2}).Data, "D:");
    EXPECT_EQ(entry({false, 4}).Enabled, useAlternate);

    // Element 0 carries no action; the primary ones come first, each sequence in its own order.
    std::vector<std::string> names;
    for (std::size_t i = 1; i < run.actions().size(); ++i)
        names.push_back(run.actions()[i].Name + (run.actions()[i].IsPrimary ? "/P" : "/A"));
    // The actions were added as first, second, third with the second one alternate, so the
    // expected order shows that the list is grouped by sequence and not kept in the order of
    // adding.
    const std::vector<std::string> expected = useAlternate ? std::vector<std::string>{"first/P", "third/P", "second/A"}
                                                           : std::vector<std::string>{"first/P", "third/P"};
    EXPECT_EQ(names, expected);
}

INSTANTIATE_TEST_SUITE_P(Table, RunStateLoad, testing::Bool(), [](const testing::TestParamInfo<bool>& caseInfo) {
    return caseInfo.param ? "inUse" : "notInUse";
});

// A restart after a finished run: the completion flags are raised first, so that their being down
// afterwards can only come from startTests.
TEST_F(RunStateTest, startingClearsTheCompletionAndGivesEveryEnabledTestItsAgentInTableOrder)
{
    enable({true, 0});
    enable({true, 5});
    enable({false, 1});
    run.load(settings);
    // Both sequences complete in an earlier run.
    for (const TestId& test : {TestId{true, 0}, TestId{true, 5}, TestId{false, 1}})
        run.markSucceeded(test.second, test.first);
    run.completeSequence(true, settings, kNow);
    run.completeSequence(false, settings, kNow);
    // Without both flags up here, the checks for false at the end would prove nothing.
    ASSERT_TRUE(run.primaryTestsComplete() && run.alternateTestsComplete());

    std::vector<TestId> started;
    run.startTests([&](const sequencer::TestEntry& entry) -> std::optional<std::int32_t> {
        started.emplace_back(entry.IsPrimary, entry.TestType);
        // Only the primary test 5 is enabled, so exactly one start fails, and it lies between two
        // that succeed.
        if (entry.TestType == 5)
            return std::nullopt; // the agent could not be started
        return agentOf(entry.IsPrimary, entry.TestType);
    });

    // The launcher was asked for the alternate test too, so a failed start does not stop the ones
    // after it. Tests that are not enabled are not offered to it.
    EXPECT_EQ(started, (std::vector<TestId>{{true, 0}, {true, 5}, {false, 1}}));
    EXPECT_EQ(entry({true, 0}).ProcessId, agentOf(true, 0));
    // After a failed start the entry holds 0, the same as one that was not enabled, such as the
    // primary test 1 below.
    EXPECT_EQ(entry({true, 5}).ProcessId, 0);
    EXPECT_EQ(entry({false, 1}).ProcessId, agentOf(false, 1));
    EXPECT_EQ(entry({true, 1}).ProcessId, 0);
    EXPECT_FALSE(run.primaryTestsComplete());
    EXPECT_FALSE(run.alternateTestsComplete());

    const std::vector<std::string> log = logLines();
    const auto failed = std::find(log.begin(), log.end(), "KorvaleTester failed to execute");
    ASSERT_NE(failed, log.end());
    // The failure line names no test itself; the line before it does, followed by the test's data,
    // here the default "data" of enable.
    EXPECT_EQ(*(failed - 1), "Primary test: Wave In Device data");
}

TEST_F(RunStateTest, reloadingForgetsEveryRunFlagAndProcessId)
{
    enable({true, 0});
    addAction(true, "first");
    loadAndStart();
    run.markSucceeded(0, true);
    // A launcher that reports failure leaves the action both Launched and Failed. With the agent's
    // id and the Finished flag set above, each of the four values checked below has something to
    // lose in the reload.
    run.launchActions(
        true, [](const foundation::ActionEntry&) { return false; }, [] {});

    run.load(settings);

    EXPECT_FALSE(entry({true, 0}).Finished);
    EXPECT_EQ(entry({true, 0}).ProcessId, 0);
    EXPECT_FALSE(run.actions()[1].Launched);
    EXPECT_FALSE(run.actions()[1].Failed);
}

TEST_F(RunStateTest, aStoredActionCountAboveTheLimitLoadsTheLimitAndSaysSoOnce)
{
    addAction(true, "first");
    // Only one action is really stored, so the entries loaded beyond it have no stored name or
    // data. The size of the list still follows the clamped count.
    settings.SetActionCount(true, 1000);
    // A negative count loads no alternate action and writes no line about one, as the last check
    // shows.
    settings.SetActionCount(false, -3);

    run.load(settings);

    // The extra one is element 0, which carries no action.
    EXPECT_EQ(run.actions().size(), 1u + foundation::CSettings::MaxActionCount);
    EXPECT_EQ(run.actions()[1].Name, "first");
    const std::vector<std::string> log = logLines();
    const std::string clamp = "Primary Action Count of 1000 is too high, loading the first "
                              + std::to_string(foundation::CSettings::MaxActionCount) + " actions";
    EXPECT_EQ(std::count(log.begin(), log.end(), clamp), 1);
    const auto linesStartingWith = [&](const std::string& start) {
        return std::count_if(log.begin(), log.end(), [&](const std::string& line) { return line.starts_with(start); });
    };
    // The colon keeps the message about the count out of this tally, so it covers just the lines
    // of the loaded actions.
    EXPECT_EQ(linesStartingWith("Primary Action: "), foundation::CSettings::MaxActionCount);
    // Searched without the colon, so that a message about the alternate count would be found as
    // well.
    EXPECT_EQ(linesStartingWith("Alternate Action"), 0);
}

// Both log lines put text straight after the field, a closing bracket for the test and a bracket
// with the wait setting for the action. The mask has to end with the field, or it would swallow
// that text.
TEST_F(RunStateTest, aSecretAtTheEndOfAFieldIsMaskedAndTheLineKeepsItsClosingText)
{
    enable({true, 1}, "\\\\server\\share password=hunter2");
    addAction(true, "Sync");
    settings.SetActionCommandLine(true, 1, "--user=bob --password=hunter2");

    run.load(settings);

    const std::vector<std::string> log = logLines();
    EXPECT_NE(
        std::find(log.begin(), log.end(), "Primary Test: Network Location Available (\\\\server\\share password=****)"),
        log.end());
    // The user argument stays readable; only the value after "password=" is replaced, and by the
    // same four stars as in the test's line.
    const std::string action =
        "Primary Action: Sync (/bin/Sync --user=bob --password=****), Wait for action to complete is OFF";
    EXPECT_NE(std::find(log.begin(), log.end(), action), log.end());
}

// ---------------------------------------------------------------------------------------------
// The completion rule

struct CompletionCase {
    const char* name;
    std::vector<TestId> enabled;
    std::vector<TestId> deadAgents; // ended before any report: the watch fails their tests
    std::vector<TestId> earlier;    // reports handled before the one under test
    // A double because a report may carry a type such as 6.5, which must not be rounded to a test.
    double testType;                // the report under test
    bool primary;
    // The expected result of markSucceeded, which is false when the type names no test.
    bool marked;
    // What completeSequence is expected to ask for after the report under test, not after the
    // earlier ones.
    Next next;
    bool primaryComplete;
    bool alternateComplete;
};

class RunStateCompletion : public RunStateTest, public testing::WithParamInterface<CompletionCase> {};

TEST_P(RunStateCompletion, decidesAsItsSequencesTestsStand)
{
    const CompletionCase& c = GetParam();
    for (const TestId& test : c.enabled)
        enable(test);
    loadAndStart();
    // Answers for the watch which agents still run: those listed as dead do not, and neither does
    // id 0. Entries without an agent are therefore failed here in each row, which must not
    // influence the outcome because they are not enabled.
    run.checkTestProcesses([&](std::int32_t processId) {
        for (const TestId& dead : c.deadAgents)
            if (processId == agentOf(dead.first, dead.second))
                return false;
        return processId != 0;
    });
    // Each earlier report goes through both calls, as the one under test does, so a sequence that
    // it completes is already flagged when the next report arrives.
    for (const TestId& report : c.earlier) {
        run.markSucceeded(report.second, report.first);
        run.completeSequence(report.first, settings, kNow);
    }

    EXPECT_EQ(run.markSucceeded(c.testType, c.primary), c.marked);
    // Called even if nothing was marked. In the 6.5 row no test is enabled, so nothing is pending
    // and the primary actions are due all the same.
    EXPECT_EQ(run.completeSequence(c.primary, settings, kNow), c.next);
    EXPECT_EQ(run.primaryTestsComplete(), c.primaryComplete);
    EXPECT_EQ(run.alternateTestsComplete(), c.alternateComplete);
}

// A failed test blocks its sequence: with tests 0 and 3 enabled and the agent of 3 dead, a report
// for 0 leads to nothing. A late report for 3 lifts the failure and completes the sequence. The
// alternate sequence starts a countdown only while the primary one is incomplete; afterwards it is
// still flagged complete but asks for nothing.
INSTANTIATE_TEST_SUITE_P(Table, RunStateCompletion,
                         testing::Values(CompletionCase{"theOnlyPrimaryTestStartsThePrimaryActions",
                                                        {{true, 0}},
                                                        {},
                                                        {},
                                                        0,
                                                        true,
                                                        true,
                                                        Next::StartPrimaryActions,
                                                        true,
                                                        false},
                                         CompletionCase{"aPrimaryTestStillPendingWaits",
                                                        {{true, 0}, {true, 3}},
                                                        {},
                                                        {},
                                                        3,
                                                        true,
                                                        true,
                                                        Next::Nothing,
                                                        false,
                                                        false},
                                         CompletionCase{"aWholeNumberWithAFractionNamesTheTest",
                                                        {{true, 6}},
                                                        {},
                                                        {},
                                                        6.0,
                                                        true,
                                                        true,
                                                        Next::StartPrimaryActions,
                                                        true,
                                                        false},
                                         CompletionCase{"aTypeBetweenTheTestsNamesNoneButTheCheckStillRuns",
                                                        {},
                                                        {},
                                                        {},
                                                        6.5,
                                                        true,
                                                        false,
                                                        Next::StartPrimaryActions,
                                                        true,
                                                        false},
                                         CompletionCase{"aTestWhoseAgentDiedKeepsItsSequenceFromCompleting",
                                                        {{true, 0}, {true, 3}},
                                                        {{true, 3}},
                                                        {},
                                                        0,
                                                        true,
                                                        true,
                                                        Next::Nothing,
                                                        false,
                                                        false},
                                         CompletionCase{"aReportAfterTheAgentDiedStillCounts",
                                                        {{true, 3}},
                                                        {{true, 3}},
                                                        {},
                                                        3,
                                                        true,
                                                        true,
                                                        Next::StartPrimaryActions,
                                                        true,
                                                        false},
                                         CompletionCase{"aReportForATestNotEnabledMarksItAndChecksAsUsual",
                                                        {{true, 0}},
                                                        {},
                                                        {},
                                                        4,
                                                        true,
                                                        true,
                                                        Next::Nothing,
                                                        false,
                                                        false},
                                         CompletionCase{"alternateTestsFirstStartTheCountdown",
                                                        {{true, 0}, {false, 1}},
                                                        {},
                                                        {},
                                                        1,
                                                        false,
                                                        true,
                                                        Next::StartAlternateCountdown,
                                                        false,
                                                        true},
                                         CompletionCase{"aPrimaryCompletionOvertakesTheCountdown",
                                                        {{true, 0}, {false, 1}},
                                                        {},
                                                        {{false, 1}},
                                                        0,
                                                        true,
                                                        true,
                                                        Next::StartPrimaryActions,
                                                        true,
                                                        true},
                                         CompletionCase{"noCountdownOnceThePrimarySequenceIsComplete",
                                                        {{true, 0}, {false, 1}},
                                                        {},
                                                        {{true, 0}},
                                                        1,
                                                        false,
                                                        true,
                                                        Next::Nothing,
                                                        true,
                                                        true}),
                         [](const testing::TestParamInfo<CompletionCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

// ---------------------------------------------------------------------------------------------
// The alternate countdown

struct CountdownCase {
    const char* name;
    std::int32_t delay;
    std::int32_t secondsLater; // the tick's time after the alternate completion
    // The number of seconds to display, which stays at 0 once the start time has passed.
    std::int32_t shown;
    bool expired;
};

class RunStateCountdown : public RunStateTest, public testing::WithParamInterface<CountdownCase> {};

TEST_P(RunStateCountdown, countsWholeSecondsAndExpiresOnceTheStartTimeHasPassed)
{
    const CountdownCase& c = GetParam();
    settings.SetAlternateSequenceDelay(c.delay);
    // This primary test gets no report, so the primary sequence stays open and the alternate
    // completion leads to a countdown.
    enable({true, 0});
    enable({false, 1});
    loadAndStart();
    run.markSucceeded(1, false);
    ASSERT_EQ(run.completeSequence(false, settings, kNow), Next::StartAlternateCountdown);
    // The start time is fixed at the completion: with a delay of 30 it is kNow plus 30 seconds,
    // and later ticks only measure the distance to it.
    EXPECT_EQ(run.alternateStartTime(), kNow.addSecs(c.delay));

    const RunState::Countdown countdown = run.alternateCountdown(kNow.addSecs(c.secondsLater));
    EXPECT_EQ(countdown.seconds, c.shown);
    EXPECT_EQ(countdown.expired, c.expired);
}

// With a delay of 30, a tick after 12 seconds shows 18. After 30 seconds it shows 0 but has not
// expired, because the start time must have passed and not just been reached; after 31 it has. A
// delay of 0 therefore still waits for the following second.
INSTANTIATE_TEST_SUITE_P(Table, RunStateCountdown,
                         testing::Values(CountdownCase{"atTheCompletionTheWholeDelay", 30, 0, 30, false},
                                         CountdownCase{"partWayThrough", 30, 12, 18, false},
                                         CountdownCase{"atTheStartTimeZeroStillWaits", 30, 30, 0, false},
                                         CountdownCase{"oneSecondLaterItExpires", 30, 31, 0, true},
                                         CountdownCase{"noDelayShowsZero", 0, 0, 0, false},
                                         CountdownCase{"noDelayExpiresAtTheNextSecond", 0, 1, 0, true}),
                         [](const testing::TestParamInfo<CountdownCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

// No primary test is enabled, yet the countdown starts: an empty primary sequence does not count
// as complete until completeSequence is called for it.
TEST_F(RunStateTest, aSecondAlternateCompletionRestartsTheCountdownFromTheFullDelay)
{
    settings.SetAlternateSequenceDelay(10);
    enable({false, 1});
    loadAndStart();
    run.markSucceeded(1, false);
    run.completeSequence(false, settings, kNow);
    // Marks a test that has already finished, as a repeated report would.
    run.markSucceeded(1, false);

    EXPECT_EQ(run.completeSequence(false, settings, kNow.addSecs(4)), Next::StartAlternateCountdown);
    // The first completion set the start to second 10. The second one, at second 4, moves it to 4
    // + 10 = 14, so 10 seconds remain again instead of 6.
    EXPECT_EQ(run.alternateStartTime(), kNow.addSecs(14));
    EXPECT_EQ(run.alternateCountdown(kNow.addSecs(4)).seconds, 10);
}

// ---------------------------------------------------------------------------------------------
// The process watch

TEST_F(RunStateTest, theWatchFailsTheTestsWhoseAgentsAreGoneAndLeavesTheOthers)
{
    enable({true, 0});
    enable({true, 3});
    enable({false, 2});
    loadAndStart();
    run.markSucceeded(0, true); // succeeded, and its agent has ended since

    const std::int32_t alive = agentOf(true, 3);
    // Only process 1003 is said to run. The agents of the primary test 0 and the alternate test 2
    // count as gone, as do the entries whose id is 0.
    run.checkTestProcesses([&](std::int32_t processId) { return processId == alive; });

    EXPECT_TRUE(entry({true, 0}).Finished);
    // A test that succeeded before its agent ended keeps its success; the watch fails only tests
    // that have not finished.
    EXPECT_FALSE(entry({true, 0}).Failed);
    EXPECT_FALSE(entry({true, 3}).Finished);
    EXPECT_TRUE(entry({false, 2}).Finished);
    EXPECT_TRUE(entry({false, 2}).Failed);
    // Entries not in use carry no agent and are failed as well; only enabled tests count.
    EXPECT_TRUE(entry({true, 6}).Failed);
    run.markSucceeded(3, true);
    // The primary sequence completes although its unused entries are marked Failed, and the failed
    // alternate test does not hold it up either.
    EXPECT_EQ(run.completeSequence(true, settings, kNow), Next::StartPrimaryActions);
}

// Uses a real child process, because the check under test is the real IsProcessRunning and the
// made-up ids of agentOf would tell it nothing dependable.
TEST_F(RunStateTest, anAgentProcessThatEndsFailsItsTestAtTheNextCheck)
{
    enable({true, 3});
    run.load(settings);
    const pid_t agent = ::fork();
    ASSERT_GE(agent, 0);
    // The child only waits to be killed. It leaves through _exit, so it can never return into the
    // test runner and go on with the tests as a second copy.
    if (agent == 0) {
        ::pause();
        ::_exit(0);
    }
    // The launcher starts nothing itself; it hands over the id of the child that is already
    // waiting.
    run.startTests([&](const sequencer::TestEntry&) -> std::optional<std::int32_t> { return agent; });

    run.checkTestProcesses(foundation::bkGeneral::IsProcessRunning);
    EXPECT_FALSE(entry({true, 3}).Finished);

    ::kill(agent, SIGKILL);
    ::waitpid(agent, nullptr, 0);
    // The child has been reaped by now. Killed but not waited for, it would remain as a zombie
    // that still holds its process id.
    run.checkTestProcesses(foundation::bkGeneral::IsProcessRunning);
    EXPECT_TRUE(entry({true, 3}).Finished);
    EXPECT_TRUE(entry({true, 3}).Failed);
}

// ---------------------------------------------------------------------------------------------
// The action run

TEST_F(RunStateTest, theActionsOfOneSequenceStartInOrderAndAFailureDoesNotStopThem)
{
    addAction(true, "one");
    addAction(false, "other");
    addAction(true, "two");
    addAction(true, "three");
    run.load(settings);

    // The launcher fills the first list with the names it is given, and the redraw callback fills
    // the second with how many actions were flagged Launched at that moment.
    std::vector<std::string> launched;
    std::vector<std::size_t> launchedWhenRedrawn;
    const bool errors = run.launchActions(
        true,
        [&](const foundation::ActionEntry& action) {
            launched.push_back(action.Name);
            // The middle action fails, so a run that stopped at the first failure would miss
            // "three".
            return action.Name != "two";
        },
        [&] {
            // The cast is needed because count_if returns a signed difference while the expected
            // list holds std::size_t.
            launchedWhenRedrawn.push_back(
                static_cast<std::size_t>(std::count_if(run.actions().begin(), run.actions().end(),
                                                       [](const foundation::ActionEntry& a) { return a.Launched; })));
        });

    // One failure among the three is enough for the result to be true.
    EXPECT_TRUE(errors);
    EXPECT_EQ(launched, (std::vector<std::string>{"one", "two", "three"}));
    // The counts 1, 2, 3 show a redraw after each action, with that action already flagged. A
    // single redraw at the end would give just 3.
    EXPECT_EQ(launchedWhenRedrawn, (std::vector<std::size_t>{1, 2, 3}));
    const std::vector<foundation::ActionEntry>& actions = run.actions();
    // The primary actions come first in the list, the alternate one after them.
    EXPECT_TRUE(actions[1].Launched && !actions[1].Failed);
    // Launched means that the start was tried, so a failed action carries both flags.
    EXPECT_TRUE(actions[2].Launched && actions[2].Failed);
    EXPECT_TRUE(actions[3].Launched && !actions[3].Failed);
    EXPECT_FALSE(actions[4].Launched);
    // The result covers only the sequence being run: the alternate action succeeds, so the earlier
    // failure of "two" does not make this true.
    EXPECT_FALSE(run.launchActions(
        false, [](const foundation::ActionEntry&) { return true; }, [] {}));
}

} // namespace
