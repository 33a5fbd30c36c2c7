// Cost of one daily-log line and one debug-trace line (each opens, appends and closes its file).
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "foundation/modDebug.h"
#include "foundation/modKorvale.h"
#include "foundation/utillib/bkUtilLib.h"
#include "tests/support/TempPrefix.h"

using namespace korvale;

namespace {

struct Prefix {
    Prefix()
    {
        std::filesystem::create_directories(temp.logFolder());
        foundation::bkUtilLib::tools().SetApplication({"Brenmark Korvale", "Korvale", "C:\\Korvale"});
    }
    testsupport::TempPrefix temp;
};

Prefix& prefix()
{
    static Prefix instance;
    return instance;
}

void BM_WriteToLogFile(benchmark::State& state)
{
    prefix();
    for (auto _ : state)
        foundation::modKorvale::WriteToLogFile("Test Success: Primary Network Address Available");
}
BENCHMARK(BM_WriteToLogFile)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_DebugLog(benchmark::State& state)
{
    prefix();
    foundation::bkUtilLib::tools().SetDebugLevel(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state)
        foundation::modDebug::DebugLog("Launching C:\\Apps\\tool.exe, /quiet", 10, foundation::modDebug::KeepIndent);
    foundation::bkUtilLib::tools().SetDebugLevel(0);
}
// Level 5 filters the line out; -1 writes it plainly; 10 adds the memory columns.
BENCHMARK(BM_DebugLog)->Arg(5)->Arg(-1)->Arg(10)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
