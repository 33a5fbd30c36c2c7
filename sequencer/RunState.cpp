/*
 * Holds the progress of one run: which tests and actions are set up, which agents were started,
 * and what has come of them. load fills the lists from the settings, startTests launches the
 * enabled tests, then reports come in through markSucceeded and ended agents through
 * checkTestProcesses. completeSequence turns those flags into the next step, and launchActions
 * carries a sequence's actions out. Launching, process checks and the current time come from the
 * caller, so nothing here schedules a step by itself.
 */
#include "sequencer/RunState.h"

#include <algorithm>
#include <string>

#include "foundation/CSettings.h"
#include "foundation/SecretFilter.h"
#include "foundation/modDebug.h"
#include "foundation/modKorvale.h"
#include "foundation/utillib/bkUtilLib.h"

namespace korvale::sequencer {

using foundation::modDebug::DebugLog;
using foundation::modKorvale::WriteToLogFile;

namespace {

std::string sequenceName(bool primary)
{
    return primary ? "Primary" : "Alternate";
}

// The stored action count of a sequence, within 0 to the most a run loads.
std::int32_t actionCount(const foundation::CSettings& settings, bool primary)
{
    const std::int32_t stored = settings.ActionCount(primary);
    if (stored > foundation::CSettings::MaxActionCount) {
        WriteToLogFile(sequenceName(primary) + " Action Count of " + std::to_string(stored)
                       + " is too high, loading the first " + std::to_string(foundation::CSettings::MaxActionCount)
                       + " actions");
        return foundation::CSettings::MaxActionCount;
    }
    // A negative stored count becomes 0, so the loops in load, which run from 1, load no action.
    return std::max<std::int32_t>(stored, 0);
}

} // namespace

void RunState::load(const foundation::CSettings& settings)
{
    using foundation::modKorvale::TestKinds;
    Tests = {};
    for (std::size_t i = 0; i < Tests.size(); ++i) {
        // Both halves get their kind and side here, since the alternate half is not loaded when
        // that sequence is off. With seven kinds, entry 9 would be TestKinds[2] of the alternate
        // half.
        Tests[i].TestType = static_cast<std::int32_t>(TestKinds[i % TestKinds.size()]);
        Tests[i].IsPrimary = i < TestKinds.size();
    }
    // The element at index 0 is a placeholder that launchActions skips. With 2 primary and 3
    // alternate actions, the primary ones stand at 1 and 2, the alternate ones at 3 to 5.
    Actions.assign(1, foundation::ActionEntry{});

    const auto loadTests = [&](bool primary) {
        for (std::size_t k = 0; k < TestKinds.size(); ++k) {
            const auto t = static_cast<std::int32_t>(TestKinds[k]);
            TestEntry& entry = Tests[primary ? k : TestKinds.size() + k];
            entry.Enabled = settings.TestEnabled(primary, t);
            entry.Name = foundation::modKorvale::TestTypeName(t);
            entry.Data = settings.TestData(primary, t);
            entry.IsPrimary = primary;
            entry.Finished = false;
            entry.Failed = false;
            entry.TestType = t;
            // Fields are masked one by one, so a secret at a field's end cannot take the ")" along.
            if (entry.Enabled)
                WriteToLogFile(sequenceName(primary) + " Test: " + entry.Name + " ("
                               + foundation::SecretFilter::mask(entry.Data) + ")");
        }
    };
    const auto loadAction = [&](bool primary, std::int32_t number) {
        foundation::ActionEntry action;
        action.CommandLine = settings.ActionCommandLine(primary, number);
        action.Name = settings.ActionName(primary, number);
        action.Data = settings.ActionData(primary, number);
        action.WaitFor = settings.ActionWaitFor(primary, number);
        action.IsPrimary = primary;
        WriteToLogFile(sequenceName(primary) + " Action: " + action.Name + " ("
                       + foundation::SecretFilter::mask(action.Data) + " "
                       + foundation::SecretFilter::mask(action.CommandLine) + "), Wait for action to complete is "
                       + (action.WaitFor ? "ON" : "OFF"));
        Actions.push_back(std::move(action));
    };

    loadTests(true);
    const std::int32_t primaryActions = actionCount(settings, true);
    DebugLog("Primary Action Count" + std::to_string(primaryActions), 10, foundation::modDebug::KeepIndent);
    for (std::int32_t a = 1; a <= primaryActions; ++a)
        loadAction(true, a);

    if (!settings.UseAlternateSequence())
        return;
    loadTests(false);
    const std::int32_t alternateActions = actionCount(settings, false);
    for (std::int32_t a = 1; a <= alternateActions; ++a) {
        DebugLog("Alternate Action Count" + std::to_string(alternateActions), 10, foundation::modDebug::KeepIndent);
        loadAction(false, a);
    }
}

// Finished and Failed are not reset here, so load has to come before each new run; otherwise
// results of the last one would count for this one.
void RunState::startTests(const TestLauncher& launch)
{
    PrimaryTestsComplete = false;
    AlternateTestsComplete = false;
    WriteToLogFile("Start Tests");
    for (TestEntry& entry : Tests) {
        if (!entry.Enabled)
            continue;
        WriteToLogFile(sequenceName(entry.IsPrimary) + " test: " + foundation::modKorvale::TestTypeName(entry.TestType)
                       + " " + entry.Data);
        if (const std::optional<std::int32_t> processId = launch(entry)) {
            entry.ProcessId = *processId;
        } else {
            WriteToLogFile("KorvaleTester failed to execute");
            // 0 marks a test without an agent: agentProcessIds leaves it out, while the test stays
            // enabled and unfinished and so holds its sequence back.
            entry.ProcessId = 0;
        }
    }
    WriteToLogFile("\r\n");
}

std::vector<std::int32_t> RunState::agentProcessIds() const
{
    std::vector<std::int32_t> ids;
    for (const TestEntry& entry : Tests)
        if (entry.ProcessId != 0)
            ids.push_back(entry.ProcessId);
    return ids;
}

bool RunState::markSucceeded(double testType, bool primary)
{
    for (TestEntry& entry : Tests) {
        if (entry.TestType == testType && entry.IsPrimary == primary) {
            entry.Finished = true;
            // A report may be read after checkTestProcesses has already written its agent off as
            // ended; the success then overrides that failure.
            entry.Failed = false;
            WriteToLogFile("Test Success: " + sequenceName(entry.IsPrimary) + " "
                           + foundation::modKorvale::TestTypeName(entry.TestType));
            return true;
        }
    }
    return false;
}

RunState::Next RunState::completeSequence(bool primary, const foundation::CSettings& settings, const QDateTime& now)
{
    // A sequence without enabled tests counts as complete.
    const bool complete = std::none_of(Tests.begin(), Tests.end(), [&](const TestEntry& entry) {
        // Finished alone is not enough, because checkTestProcesses sets it together with Failed
        // for an agent that ended without success.
        return entry.IsPrimary == primary && entry.Enabled && (!entry.Finished || entry.Failed);
    });
    if (primary) {
        PrimaryTestsComplete = complete;
        if (!PrimaryTestsComplete)
            return Next::Nothing;
        WriteToLogFile("All Primary Tests Complete");
        return Next::StartPrimaryActions;
    }
    AlternateTestsComplete = complete;
    // A complete primary sequence takes precedence. The flag tested is the one from the last call
    // for the primary side, so that side has to be asked first in each round.
    if (!AlternateTestsComplete || PrimaryTestsComplete)
        return Next::Nothing;
    // Each call that gets here sets the start time anew, so a caller that repeats it after the
    // countdown began would put the start off.
    AlternateStartTime = now.addSecs(settings.AlternateSequenceDelay());
    WriteToLogFile("All Alternate Tests Complete.  Alternate Sequence Start in "
                   + std::to_string(settings.AlternateSequenceDelay()) + " seconds");
    return Next::StartAlternateCountdown;
}

void RunState::checkTestProcesses(const std::function<bool(std::int32_t)>& isRunning)
{
    for (TestEntry& entry : Tests) {
        if (!entry.Finished && !isRunning(entry.ProcessId)) {
            entry.Finished = true;
            entry.Failed = true;
        }
    }
}

RunState::Countdown RunState::alternateCountdown(const QDateTime& now) const
{
    const auto seconds = static_cast<std::int32_t>(now.secsTo(AlternateStartTime));
    // For a start at 12:00:30, 12:00:10 gives 20 seconds and false. At 12:00:30 itself the
    // difference is 0 but the flag is still false; it turns true only once the start time has
    // passed.
    return {foundation::bkUtilLib::tools().AtLeast(seconds, 0), AlternateStartTime < now};
}

bool RunState::launchActions(bool primary, const ActionLauncher& launch, const std::function<void()>& afterEach)
{
    bool errors = false;
    for (std::size_t i = 1; i < Actions.size(); ++i) {
        if (Actions[i].IsPrimary != primary)
            continue;
        // A copy: the window keeps answering while a launch waits for its program.
        const foundation::ActionEntry action = Actions[i];
        DebugLog("Launching " + action.Data + ", " + action.CommandLine, 10, foundation::modDebug::KeepIndent);
        if (!launch(action)) {
            DebugLog("Failed to Launch", 10, foundation::modDebug::KeepIndent);
            Actions[i].Failed = true;
            errors = true;
        } else {
            DebugLog("Launched OK", 10, foundation::modDebug::KeepIndent);
        }
        // Set after a failed launch too, so it means attempted; Failed tells the two apart.
        // afterEach runs next and sees both flags.
        Actions[i].Launched = true;
        afterEach();
    }
    return errors;
}

} // namespace korvale::sequencer
