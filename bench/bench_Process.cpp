// How long "is process N running" takes: the main window asks it every second for every unfinished
// test, up to fourteen at once. Each figure is repeated; read the _median line (time per call).
#include <climits>
#include <filesystem>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "platform/Process.h"

using namespace korvale;

namespace {

using platform::Process;

void isRunningOwnProcess(benchmark::State& state)
{
    const int pid = getpid();
    for (auto _ : state)
        benchmark::DoNotOptimize(Process::isRunning(pid));
}

void isRunningChild(benchmark::State& state)
{
    const int pid = Process::spawn(std::filesystem::canonical("/bin/sleep"), {"600"});
    if (pid == 0) {
        state.SkipWithError("cannot start /bin/sleep");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Process::isRunning(pid));
    Process::terminate(pid);
}

void isRunningGoneProcess(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Process::isRunning(INT_MAX));
}

void findByExeAgent(benchmark::State& state)
{
    const std::filesystem::path missing = std::filesystem::temp_directory_path() / "no-such-agent";
    for (auto _ : state)
        benchmark::DoNotOptimize(Process::findByExe(missing));
}

} // namespace

BENCHMARK(isRunningOwnProcess)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(isRunningChild)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(isRunningGoneProcess)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(findByExeAgent)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
