#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QDateTime>

#include "foundation/ActionEntry.h"
#include "foundation/modKorvale.h"
#include "sequencer/TestEntry.h"

namespace korvale::foundation {
class CSettings;
} // namespace korvale::foundation

namespace korvale::sequencer {

/// The state of one start-up run and its rules, without a window: the configured tests and
/// actions with their run flags, when each sequence is complete, the countdown to the alternate
/// actions and the watch over the agents. The main window drives it and shows it.
class RunState final {
public:
    /// How many tests a run has: every test kind once per sequence.
    static constexpr std::size_t TestCount = 2 * foundation::modKorvale::TestKinds.size();

    /// What the completion rule asks of the window after a report.
    enum class Next {
        Nothing,             ///< the report's sequence is not complete (or the primary one already won)
        StartPrimaryActions, ///< every enabled primary test succeeded: stop the countdown, start the primary actions
        StartAlternateCountdown, ///< every enabled alternate test succeeded first: count down to alternateStartTime()
    };

    /// Where the alternate countdown stands at one tick.
    struct Countdown {
        std::int32_t seconds = 0; ///< whole seconds left to the start time, never below 0
        bool expired = false;     ///< the start time has passed: the alternate actions start now
    };

    /// Starts one agent for a test; its process id, or nothing when it could not be started.
    using TestLauncher = std::function<std::optional<std::int32_t>(const TestEntry&)>;
    /// Starts an action's program (waiting for it when the action says so); false when it could not.
    using ActionLauncher = std::function<bool(const foundation::ActionEntry&)>;

    /// Rebuilds both tables from the settings store and writes every enabled test and every
    /// action to the daily log; the alternate entries stay disabled unless that sequence is in use.
    /// A stored action count above CSettings::MaxActionCount loads that many actions, and says so in the log.
    void load(const foundation::CSettings& settings);

    /// Clears both completion flags and starts one agent per enabled test through launch, in
    /// table order, logging each; a test whose agent did not start keeps the process id 0.
    void startTests(const TestLauncher& launch);

    /// A success report: the first entry of that test type and sequence, enabled or not, becomes
    /// finished and not failed, and is logged. True when an entry matched.
    bool markSucceeded(double testType, bool primary);

    /// The completion rule after a report of that sequence, at the time now: a complete primary
    /// sequence starts its actions; a complete alternate one, while the primary is not, sets the
    /// start time the delay away (a second completion restarts it).
    Next completeSequence(bool primary, const foundation::CSettings& settings, const QDateTime& now);

    /// The process watch: every test not yet finished whose agent isRunning denies is finished and
    /// failed. Nothing is logged and no completion is decided.
    void checkTestProcesses(const std::function<bool(std::int32_t)>& isRunning);

    /// The alternate countdown at the time now.
    Countdown alternateCountdown(const QDateTime& now) const;

    /// Launches the actions of one sequence in list order through launch; each becomes launched,
    /// and failed when its launch failed; afterEach runs after every launch. True when one failed.
    bool launchActions(bool primary, const ActionLauncher& launch, const std::function<void()>& afterEach);

    /// The process ids of the agents started for this run's tests, in table order.
    std::vector<std::int32_t> agentProcessIds() const;

    /// The test entries: the primary ones first, then the alternate ones, each at its test type.
    const std::array<TestEntry, TestCount>& tests() const { return Tests; }
    /// The actions: element 0 carries none, then the primary and the alternate ones in order.
    const std::vector<foundation::ActionEntry>& actions() const { return Actions; }
    /// Every enabled primary test has reported success.
    bool primaryTestsComplete() const { return PrimaryTestsComplete; }
    /// Every enabled alternate test has reported success.
    bool alternateTestsComplete() const { return AlternateTestsComplete; }
    /// When the alternate actions start once the countdown runs.
    QDateTime alternateStartTime() const { return AlternateStartTime; }

private:
    std::array<TestEntry, TestCount> Tests{};
    bool PrimaryTestsComplete = false;
    bool AlternateTestsComplete = false;
    QDateTime AlternateStartTime;
    std::vector<foundation::ActionEntry> Actions;
};

} // namespace korvale::sequencer
