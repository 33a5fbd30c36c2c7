// Korvale's main window as a program, offscreen, on installations of its own (a copy of the
// programs in a fresh prefix): start-up to the first agent, a report to the first action, a folder
// appearing to the first action, the program's peak memory with fourteen agents, and its ends: an
// end signal to the program gone with its agents, its kill to the last agent gone, and a second
// start handing over. Times are wall-clock milliseconds per run (manual time); read the _mean and
// _max lines.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "foundation/CSettings.h"
#include "platform/Environment.h"
#include "platform/Process.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kAgentPauseMilliseconds = 1000;

fs::path binDir()
{
    const char* dir = std::getenv("KORVALE_BIN_DIR");
    return dir ? fs::path(dir) : fs::path(KORVALE_BENCH_BIN_DIR);
}

// A prefix with its own copy of the programs, so the agents found by program folder are this run's.
class Installation final {
public:
    Installation()
    {
        std::string pattern = (fs::temp_directory_path() / "korvale-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_prefix = pattern;
        setenv("KORVALE_PREFIX", m_prefix.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        platform::Environment::reset();
        m_folder = m_prefix / "drive_c" / "Program Files" / "Brenmark" / "Korvale";
        fs::create_directories(m_folder);
        for (const auto& entry : fs::directory_iterator(binDir())) {
            const std::string name = entry.path().filename().string();
            if (name == "Korvale" || name == "bkKorvaleTester" || name == "Find.avi"
                || name.starts_with("libbkHoverBtn.so") || name.starts_with("libkorvale_hosting.so")
                || (name.starts_with("libbkKorvaleTester") && name.ends_with(".so")))
                fs::copy_file(entry.path(), m_folder / name);
        }
        // The action: a program of its own name, so its start is seen in the process table.
        fs::copy_file(fs::canonical("/bin/sleep"), m_folder / "bench-action");
        m_settings = std::make_unique<CSettings>();
    }
    ~Installation()
    {
        stop();
        std::error_code error;
        fs::remove_all(m_prefix, error);
    }
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    CSettings& settings() { return *m_settings; }
    const fs::path& prefix() const { return m_prefix; }

    void addTest(bool primary, int type, const std::string& data)
    {
        m_settings->SetTestEnabled(primary, type, true);
        m_settings->SetTestData(primary, type, data);
    }
    void addSleepAction()
    {
        m_settings->SetActionCount(true, 1);
        m_settings->SetActionName(true, 1, "Bench action");
        m_settings->SetActionData(true, 1, (m_folder / "bench-action").string());
        m_settings->SetActionCommandLine(true, 1, "30");
    }

    void start() { m_korvale = platform::Process::spawn(m_folder / "Korvale", {}); }
    // Another start in the same prefix; its process id.
    int startAgain() const { return platform::Process::spawn(m_folder / "Korvale", {}); }
    // Waits for the program's end and forgets it; false when it still runs after the limit.
    bool waitForKorvaleEnd(std::chrono::milliseconds limit)
    {
        const auto deadline = Clock::now() + limit;
        while (platform::Process::isRunning(m_korvale)) {
            if (Clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        platform::Process::waitForExit(m_korvale);
        m_korvale = 0;
        return true;
    }
    int korvale() const { return m_korvale; }
    std::vector<int> agents() const { return platform::Process::findAllByExe(m_folder / "bkKorvaleTester"); }
    bool actionRunning() const { return platform::Process::findByExe(m_folder / "bench-action") != 0; }
    void stop()
    {
        if (m_korvale)
            platform::Process::terminate(m_korvale);
        m_korvale = 0;
        for (int pid : agents())
            ::kill(pid, SIGKILL);
        for (int pid : platform::Process::findAllByExe(m_folder / "bench-action"))
            ::kill(pid, SIGKILL);
    }

    // The report port, as the first agent got it on its command line.
    int replyPort() const
    {
        for (int pid : agents()) {
            std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
            for (std::string argument; std::getline(in, argument, '\0');)
                if (argument.starts_with("ReplyPort="))
                    return std::stoi(argument.substr(10));
        }
        return 0;
    }

private:
    fs::path m_prefix;
    fs::path m_folder;
    std::unique_ptr<CSettings> m_settings;
    int m_korvale = 0;
};

template <typename Condition>
bool pollUntil(Condition condition, std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool sendReport(int port, const std::string& bytes)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
                    && ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    return ok;
}

// Goal: 250 ms from the program's start to its first agent.
void startUpToFirstAgent(benchmark::State& state)
{
    for (auto _ : state) {
        Installation installation;
        installation.addTest(true, 1, (installation.prefix() / "absent").string());
        const auto start = Clock::now();
        installation.start();
        if (!pollUntil([&] { return !installation.agents().empty(); }, std::chrono::seconds(10))) {
            state.SkipWithError("no agent started");
            return;
        }
        state.SetIterationTime(millisecondsSince(start) / 1000.0);
    }
}

// Goal: 20 ms from a report arriving to the first action's process running.
void reportToFirstAction(benchmark::State& state)
{
    for (auto _ : state) {
        Installation installation;
        installation.addTest(true, 1, (installation.prefix() / "absent").string());
        installation.addSleepAction();
        installation.start();
        int port = 0;
        if (!pollUntil([&] { return (port = installation.replyPort()) != 0; }, std::chrono::seconds(10))) {
            state.SkipWithError("no agent started");
            return;
        }
        const auto start = Clock::now();
        sendReport(port, std::string("SUCCESS\x17") + "1\x17" + "1");
        if (!pollUntil([&] { return installation.actionRunning(); }, std::chrono::seconds(10))) {
            state.SkipWithError("the action did not start");
            return;
        }
        state.SetIterationTime(millisecondsSince(start) / 1000.0);
    }
}

// From a watched folder appearing to the first action's process: the agent looks once a second,
// so this cannot be shorter than the wait for its next look (up to the pause, counter floor_ms).
void folderAppearsToFirstAction(benchmark::State& state)
{
    for (auto _ : state) {
        Installation installation;
        const fs::path watched = installation.prefix() / "watched";
        installation.addTest(true, 1, watched.string());
        installation.addSleepAction();
        installation.start();
        if (!pollUntil([&] { return !installation.agents().empty(); }, std::chrono::seconds(10))) {
            state.SkipWithError("no agent started");
            return;
        }
        // Past the agent's start pause and first look, at a moment unrelated to its rhythm.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500 + 97 * (state.iterations() % 10)));
        const auto start = Clock::now();
        fs::create_directory(watched);
        if (!pollUntil([&] { return installation.actionRunning(); }, std::chrono::seconds(10))) {
            state.SkipWithError("the action did not start");
            return;
        }
        state.SetIterationTime(millisecondsSince(start) / 1000.0);
    }
    state.counters["floor_ms"] = kAgentPauseMilliseconds;
}

// Korvale's peak resident memory (VmHWM) once fourteen agents were started and the two pings
// have reported (agents_running counts those still testing when it is read).
void peakMemoryWithFourteenAgents(benchmark::State& state)
{
    for (auto _ : state) {
        Installation installation;
        installation.settings().SetUseAlternateSequence(true);
        for (bool primary : {true, false}) {
            const std::string side = primary ? "primary" : "alternate";
            installation.addTest(primary, 0, "127.0.0.1");
            installation.addTest(primary, 1, (installation.prefix() / (side + "-absent")).string());
            installation.addTest(primary, 2, (installation.prefix() / (side + "-drive")).string());
            installation.addTest(primary, 3, "100000");
            installation.addTest(primary, 4, "Korvale Bench Output");
            installation.addTest(primary, 5, "Korvale Bench Input");
            installation.addTest(primary, 6, "");
        }
        installation.start();
        if (!pollUntil([&] { return installation.agents().size() >= 14; }, std::chrono::seconds(10))) {
            state.SkipWithError("the fourteen agents did not start");
            return;
        }
        // Long enough for the agents' start pause, the ping reports and a few watch ticks.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        std::ifstream status("/proc/" + std::to_string(installation.korvale()) + "/status");
        double peakKilobytes = 0;
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("VmHWM:"))
                peakKilobytes = std::stod(line.substr(6));
        state.counters["peak_rss_MB"] = peakKilobytes / 1024.0;
        state.counters["agents_running"] = static_cast<double>(installation.agents().size());
    }
}

// Two agents that never pass: a missing folder and a wait of a day.
void addTwoWaitingTests(Installation& installation)
{
    installation.addTest(true, 1, (installation.prefix() / "absent").string());
    installation.addTest(true, 3, "86400");
}

// From SIGTERM to the program ended as its Unload does, its agents gone too.
void endSignalToProgramAndAgentsGone(benchmark::State& state)
{
    for (auto _ : state) {
        Installation installation;
        addTwoWaitingTests(installation);
        installation.start();
        if (!pollUntil([&] { return installation.agents().size() == 2; }, std::chrono::seconds(10))) {
            state.SkipWithError("the agents did not start");
            return;
        }
        const auto start = Clock::now();
        ::kill(installation.korvale(), SIGTERM);
        if (!installation.waitForKorvaleEnd(std::chrono::seconds(10))
            || !pollUntil([&] { return installation.agents().empty(); }, std::chrono::seconds(10))) {
            state.SkipWithError("the program or its agents did not end");
            return;
        }
        state.SetIterationTime(millisecondsSince(start) / 1000.0);
    }
}

// From the program's SIGKILL to its last agent gone (the agents follow their parent's end).
void killToLastAgentGone(benchmark::State& state)
{
    for (auto _ : state) {
        Installation installation;
        addTwoWaitingTests(installation);
        installation.start();
        if (!pollUntil([&] { return installation.agents().size() == 2; }, std::chrono::seconds(10))) {
            state.SkipWithError("the agents did not start");
            return;
        }
        const auto start = Clock::now();
        ::kill(installation.korvale(), SIGKILL);
        if (!pollUntil([&] { return installation.agents().empty(); }, std::chrono::seconds(10))) {
            state.SkipWithError("the agents outlived the program");
            return;
        }
        state.SetIterationTime(millisecondsSince(start) / 1000.0);
        installation.waitForKorvaleEnd(std::chrono::seconds(10));
    }
}

// From a second start in the same prefix to its end, having handed over to the first.
void secondStartHandsOver(benchmark::State& state)
{
    for (auto _ : state) {
        Installation installation;
        addTwoWaitingTests(installation);
        installation.start();
        if (!pollUntil([&] { return installation.agents().size() == 2; }, std::chrono::seconds(10))) {
            state.SkipWithError("the agents did not start");
            return;
        }
        const auto start = Clock::now();
        const int second = installation.startAgain();
        if (!pollUntil([&] { return !platform::Process::isRunning(second); }, std::chrono::seconds(10))) {
            ::kill(second, SIGKILL);
            state.SkipWithError("the second start did not hand over");
            return;
        }
        state.SetIterationTime(millisecondsSince(start) / 1000.0);
        platform::Process::waitForExit(second);
    }
}

} // namespace

BENCHMARK(startUpToFirstAgent)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
BENCHMARK(reportToFirstAction)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
BENCHMARK(folderAppearsToFirstAction)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
BENCHMARK(peakMemoryWithFourteenAgents)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(endSignalToProgramAndAgentsGone)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
BENCHMARK(killToLastAgentGone)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
BENCHMARK(secondStartHandsOver)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });

BENCHMARK_MAIN();
