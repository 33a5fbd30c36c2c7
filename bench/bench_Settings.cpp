// Cost of one settings property read and write, and of the INI integer read, on a realistic
// Settings.ini with both sequences configured. Every read opens the file anew, as designed.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "foundation/CSettings.h"
#include "platform/PrivateProfile.h"
#include "tests/support/TempPrefix.h"

using namespace korvale;

namespace {

// The temp member is initialised before the constructor body runs, so the temporary prefix already
// exists when the settings below are written.
struct Prefix {
    Prefix()
    {
        foundation::CSettings settings;
        settings.SetUseAlternateSequence(true);
        for (bool primary : {true, false}) {
            for (int t = 0; t < 7; ++t) {
                // Even test numbers are enabled: 0, 2, 4 and 6 on, 1, 3 and 5 off, in both
                // sequences.
                settings.SetTestEnabled(primary, t, t % 2 == 0);
                settings.SetTestData(primary, t, "\\\\fileserver\\share number " + std::to_string(t));
            }
            settings.SetActionCount(primary, 5);
            for (int a = 1; a <= 5; ++a) {
                settings.SetActionName(primary, a, "Action " + std::to_string(a));
                settings.SetActionData(primary, a, "C:\\Program Files\\Vendor\\tool" + std::to_string(a) + ".exe");
                settings.SetActionCommandLine(primary, a, "/quiet /mode=" + std::to_string(a));
                // Odd actions get the wait flag: 1, 3 and 5, but not 2 and 4.
                settings.SetActionWaitFor(primary, a, a % 2 == 1);
            }
        }
        settings.SetAlternateSequenceDelay(45);
    }
    testsupport::TempPrefix temp;
};

Prefix& prefix()
{
    // Built on the first call and shared by every later benchmark and repetition, so the file is
    // filled once per process.
    static Prefix instance;
    return instance;
}

void BM_PropertyRead(benchmark::State& state)
{
    // Called ahead of the loop so that filling the file is not timed.
    prefix();
    foundation::CSettings settings;
    for (auto _ : state)
        benchmark::DoNotOptimize(settings.ActionData(false, 5));
}
BENCHMARK(BM_PropertyRead)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_BooleanPropertyRead(benchmark::State& state)
{
    prefix();
    foundation::CSettings settings;
    for (auto _ : state)
        benchmark::DoNotOptimize(settings.TestEnabled(false, 6));
}
BENCHMARK(BM_BooleanPropertyRead)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PropertyWrite(benchmark::State& state)
{
    prefix();
    foundation::CSettings settings;
    // The value alternates 41, 40, 41 and so on, so each write within a run changes what the one
    // before it stored.
    int i = 0;
    for (auto _ : state)
        settings.SetAlternateSequenceDelay(40 + (++i % 2));
}
BENCHMARK(BM_PropertyWrite)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_IniIntegerRead(benchmark::State& state)
{
    prefix();
    // The path is fetched once here, leaving only the read itself, without CSettings, in the timed
    // loop.
    const auto file = prefix().temp.settingsFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::PrivateProfile::readInt("General", "AlternateSequenceDelay", 30, file));
}
BENCHMARK(BM_IniIntegerRead)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
