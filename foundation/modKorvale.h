#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The sequencer's shared module: test types, their names and the daily log.
namespace korvale::foundation::modKorvale {

/// The tests an agent runs, numbered as the settings, the agent's command line and its report number
/// them. A test type may hold any other number: it names no test, and an agent passes it at once.
enum class TestKind : std::int32_t {
    NetworkAddress = 0,
    NetworkLocation = 1,
    DriveLetter = 2,
    WaitForTime = 3,
    WaveOutDevice = 4,
    WaveInDevice = 5,
    SqlServerInstance = 6,
};

/// A test kind and the name the main window shows and logs for it.
struct TestKindEntry {
    TestKind kind;
    const char* name;
};

/// Every test kind in test-type order, as a sequence lists its tests: the one list that sizes the
/// windows' rows of tests and the run's table, and names the tests.
inline constexpr auto TestKindList = std::to_array<TestKindEntry>({
    {TestKind::NetworkAddress, "Network Address Available"},
    {TestKind::NetworkLocation, "Network Location Available"},
    {TestKind::DriveLetter, "Drive Letter Ready"},
    {TestKind::WaitForTime, "Wait for Time"},
    {TestKind::WaveOutDevice, "Wave Out Device"},
    {TestKind::WaveInDevice, "Wave In Device"},
    {TestKind::SqlServerInstance, "SQL Server Instance"},
});

/// The kinds of TestKindList alone, in its order.
inline constexpr auto TestKinds = [] {
    std::array<TestKind, TestKindList.size()> kinds{};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        kinds[i] = TestKindList[i].kind;
    }
    return kinds;
}();
static_assert(
    [] {
        for (std::size_t i = 0; i < TestKinds.size(); ++i)
            if (static_cast<std::size_t>(TestKinds[i]) != i)
                return false;
        return true;
    }(),
    "the tables index their tests by test type");

/// The name the main window shows and logs for a test type; "Unknown" for a number that names no test.
std::string TestTypeName(std::int32_t testType);

/// Appends one stamped line to today's daily log; a bare CR LF adds an empty line.
void WriteToLogFile(std::string_view text);
/// The same, to the given daily log file (Windows path) instead of today's in the configured folder.
void WriteToLogFile(std::string_view text, const std::string& logFile);

/// Today's daily log file (Windows path) in the configured log folder.
std::string TodaysLogFile();

} // namespace korvale::foundation::modKorvale
