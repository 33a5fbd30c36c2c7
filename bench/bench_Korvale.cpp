// Korvale's main window as a program, offscreen, on installations of its own (a copy of the
// programs in a fresh prefix): its start beside a minimal Qt Widgets program's (offscreen and on an
// X display of the benchmark's own), start-up to the first agent, an agent's report to the first action
// (also while 1,000 idle connections are held), a folder appearing to the first action, the
// program's memory at start, its peak memory with fourteen agents and its memory across 10,000 report
// connections, and its ends: an end signal to the program gone with its agents, its kill to the last
// agent gone, and a second start handing over. Times are wall-clock milliseconds per run (manual
// time); read the _mean and _max lines.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/CSettings.h"
#include "platform/Environment.h"
#include "platform/Process.h"

using namespace korvale;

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
        m_settings = std::make_unique<foundation::CSettings>();
    }
    ~Installation()
    {
        stop();
        std::error_code error;
        fs::remove_all(m_prefix, error);
    }
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    foundation::CSettings& settings() { return *m_settings; }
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
    std::unique_ptr<foundation::CSettings> m_settings;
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

// A connection to Korvale's report port that stays open until closed; -1 when it failed.
int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// True once Korvale has closed its end of fd, waiting up to limit.
bool closedByKorvale(int fd, std::chrono::milliseconds limit)
{
    pollfd descriptor{fd, POLLIN, 0};
    if (::poll(&descriptor, 1, static_cast<int>(limit.count())) <= 0)
        return false;
    char byte = 0;
    return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
}

// Korvale's resident memory (VmRSS) in megabytes.
double residentMegabytes(int pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:"))
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// The system call pid waits in; -1 while it runs (or when that cannot be read).
long waitingSystemCall(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    std::string first;
    in >> first;
    return !first.empty() && std::isdigit(static_cast<unsigned char>(first.front())) ? std::stol(first) : -1;
}

bool isStopped(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && (text[close + 2] == 'T' || text[close + 2] == 't');
}

// Stops the folder test's agent in the pause between two looks, creates the folder it waits for
// and waits out the pause, so that the agent looks, passes and reports as soon as it is let go
// (SIGCONT): its report is a genuine agent's, at a moment the benchmark knows.
bool holdAgentBeforeItsLook(int agent, const fs::path& folder)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        ::kill(agent, SIGSTOP);
        if (!pollUntil([&] { return isStopped(agent); }, std::chrono::seconds(1)))
            return false;
        const long call = waitingSystemCall(agent);
        if (call == SYS_clock_nanosleep || call == SYS_nanosleep) {
            fs::create_directory(folder);
            std::this_thread::sleep_for(std::chrono::milliseconds(kAgentPauseMilliseconds + 100));
            return true;
        }
        ::kill(agent, SIGCONT);
        std::this_thread::sleep_for(std::chrono::milliseconds(7));
    }
    return false;
}

// The benchmark holds many connections at once.
void raiseOwnOpenFileLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// From an agent's genuine report to the first action's process, with `idle` connections opened
// to the report port beforehand and held open by the benchmark meanwhile.
void reportToFirstActionHolding(benchmark::State& state, int idle)
{
    raiseOwnOpenFileLimit();
    double closedByProgram = 0;
    for (auto _ : state) {
        Installation installation;
        const fs::path folder = installation.prefix() / "appears";
        installation.addTest(true, 1, folder.string());
        installation.addSleepAction();
        installation.start();
        int port = 0;
        if (!pollUntil([&] { return (port = installation.replyPort()) != 0; }, std::chrono::seconds(10))) {
            state.SkipWithError("no agent started");
            return;
        }
        std::vector<int> held;
        for (int i = 0; i < idle; ++i)
            if (const int fd = connectTo(port); fd >= 0)
                held.push_back(fd);
        // Whatever Korvale does with them is done before the report.
        int closed = 0;
        for (int fd : held)
            closed += closedByKorvale(fd, std::chrono::milliseconds(closed == 0 ? 2000 : 20)) ? 1 : 0;
        closedByProgram = closed;
        const std::vector<int> agents = installation.agents();
        if (agents.size() != 1 || !holdAgentBeforeItsLook(agents.front(), folder)) {
            state.SkipWithError("the agent could not be held before its look");
            return;
        }
        const auto start = Clock::now();
        ::kill(agents.front(), SIGCONT);
        const bool started = pollUntil([&] { return installation.actionRunning(); }, std::chrono::seconds(10));
        const double elapsed = millisecondsSince(start);
        for (int fd : held)
            ::close(fd);
        if (!started) {
            state.SkipWithError("the action did not start");
            return;
        }
        state.SetIterationTime(elapsed / 1000.0);
    }
    if (idle > 0) {
        state.counters["idle_held"] = idle;
        state.counters["closed_by_korvale"] = closedByProgram;
    }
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

// Goal: 20 ms from an agent's report to the first action's process running.
void reportToFirstAction(benchmark::State& state)
{
    reportToFirstActionHolding(state, 0);
}

// Goal: 20 ms as without them, while 1,000 idle connections to the report port are held.
void reportToFirstActionWithIdleConnections(benchmark::State& state)
{
    reportToFirstActionHolding(state, 1000);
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

// Korvale's memory once it has started its first agent: resident now and at its peak so far.
void memoryAtStart(benchmark::State& state)
{
    for (auto _ : state) {
        Installation installation;
        installation.addTest(true, 1, (installation.prefix() / "absent").string());
        installation.start();
        if (!pollUntil([&] { return !installation.agents().empty(); }, std::chrono::seconds(10))) {
            state.SkipWithError("no agent started");
            return;
        }
        // The window has settled: its first paint and the first process check are through.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        std::ifstream status("/proc/" + std::to_string(installation.korvale()) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("VmRSS:"))
                state.counters["rss_MB"] = std::stod(line.substr(6)) / 1024.0;
            if (line.starts_with("VmHWM:"))
                state.counters["peak_rss_MB"] = std::stod(line.substr(6)) / 1024.0;
        }
    }
}

// Starts the program with two agents that never pass (a missing folder and a wait of a day); false,
// with the benchmark marked, when they do not start.
bool startWithTwoWaitingAgents(Installation& installation, benchmark::State& state)
{
    installation.addTest(true, 1, (installation.prefix() / "absent").string());
    installation.addTest(true, 3, "86400");
    installation.start();
    if (pollUntil([&] { return installation.agents().size() == 2; }, std::chrono::seconds(10)))
        return true;
    state.SkipWithError("the agents did not start");
    return false;
}

// From SIGTERM to the program ended as its Unload does, its agents gone too.
void endSignalToProgramAndAgentsGone(benchmark::State& state)
{
    for (auto _ : state) {
        Installation installation;
        if (!startWithTwoWaitingAgents(installation, state))
            return;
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
        if (!startWithTwoWaitingAgents(installation, state))
            return;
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
        if (!startWithTwoWaitingAgents(installation, state))
            return;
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

// Goal: Korvale's resident memory after 10,000 report connections (each sends a partial report
// and goes) within 5 MB of what it was before them.
void memoryAcrossTenThousandConnections(benchmark::State& state)
{
    constexpr int kConnections = 10000;
    for (auto _ : state) {
        Installation installation;
        installation.addTest(true, 1, (installation.prefix() / "absent").string());
        installation.start();
        int port = 0;
        if (!pollUntil([&] { return (port = installation.replyPort()) != 0; }, std::chrono::seconds(10))) {
            state.SkipWithError("no agent started");
            return;
        }
        // Settled: the agent's start pause and a few watch ticks are over.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double before = residentMegabytes(installation.korvale());
        int closed = 0;
        for (int i = 0; i < kConnections; ++i) {
            const int fd = connectTo(port);
            if (fd < 0)
                continue;
            ::send(fd, "SUCCESS\x17", 8, MSG_NOSIGNAL);
            // Paced by Korvale's close, so that no connection waits for a full accept queue.
            closed += closedByKorvale(fd, std::chrono::milliseconds(50)) ? 1 : 0;
            ::close(fd);
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        state.counters["rss_before_MB"] = before;
        state.counters["rss_after_MB"] = residentMegabytes(installation.korvale());
        state.counters["growth_MB"] = residentMegabytes(installation.korvale()) - before;
        state.counters["closed_by_korvale"] = closed;
    }
}

// An X server of the benchmark's own (Xvfb on a display number it picks itself), ended with it.
class OwnDisplay final {
public:
    OwnDisplay()
    {
        int channel[2];
        if (::pipe(channel) != 0)
            return;
        const std::string fd = std::to_string(channel[1]);
        std::vector<std::string> words = {"Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, channel[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (::posix_spawnp(&m_server, "Xvfb", &actions, nullptr, argv.data(), environ) != 0)
            m_server = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(channel[1]);
        std::string number;
        pollfd descriptor{channel[0], POLLIN, 0};
        char byte = 0;
        while (m_server > 0 && ::poll(&descriptor, 1, 10000) > 0 && ::read(channel[0], &byte, 1) == 1 && byte != '\n')
            number += byte;
        ::close(channel[0]);
        if (!number.empty())
            m_name = ":" + number;
    }
    ~OwnDisplay()
    {
        if (m_server > 0) {
            ::kill(m_server, SIGTERM);
            ::waitpid(m_server, nullptr, 0);
        }
    }
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    // ":N", or empty when no X server could be started.
    const std::string& name() const { return m_name; }

private:
    pid_t m_server = 0;
    std::string m_name;
};

// What a program's start costs: from its start to its first child process, the processor time it
// had used by then (all its threads), and its resident memory and threads two seconds after start.
struct StartCost {
    double toChildMilliseconds = 0;
    double processorMilliseconds = 0;
    double residentMegabytes = 0;
    double threads = 0;
};

// A number from /proc/<pid>/status ("VmRSS:", "Threads:"), 0 when absent.
double statusNumber(int pid, const std::string& key)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(key))
            return std::stod(line.substr(key.size()));
    return 0;
}

bool hasChild(int pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
    std::ifstream in(path);
    int child = 0;
    return static_cast<bool>(in >> child);
}

double processorMilliseconds(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    // utime and stime are the 12th and 13th fields after the name.
    for (int i = 1; i <= 13 && fields >> field; ++i)
        if (i >= 12)
            ticks += std::stod(field);
    return ticks * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

std::optional<StartCost> measureStart(const std::function<int()>& start)
{
    const auto started = Clock::now();
    const int pid = start();
    StartCost cost;
    if (pid <= 0 || !pollUntil([&] { return hasChild(pid); }, std::chrono::seconds(10)))
        return std::nullopt;
    cost.toChildMilliseconds = millisecondsSince(started);
    cost.processorMilliseconds = processorMilliseconds(pid);
    std::this_thread::sleep_until(started + std::chrono::seconds(2));
    cost.residentMegabytes = statusNumber(pid, "VmRSS:") / 1024.0;
    cost.threads = statusNumber(pid, "Threads:");
    return cost;
}

// Waits until the agents of a stopped installation are gone, then a little longer for the display
// server and the kernel to finish with what the killed processes held.
void settleAfterStop(const Installation& installation)
{
    pollUntil([&] { return installation.agents().empty(); }, std::chrono::seconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

// Korvale's start (with one agent) beside the minimal Qt Widgets program's (one window, one
// child), taken in turns in the same run, offscreen (argument 0) or on an X display of its own (1):
// Korvale's first start in a new prefix, which creates the prefix and registers the hover button,
// and its next start there (korvale_again_*), as a session start meets it every day.
// The goals, as ratios of Korvale's figures to the minimal program's: time to the first child at
// most 2, resident memory at most 1.5; and at most 8 threads.
void startBesideMinimalQtProgram(benchmark::State& state)
{
    std::optional<OwnDisplay> display;
    if (state.range(0) == 1) {
        display.emplace();
        if (display->name().empty()) {
            state.SkipWithError("no X server (Xvfb) could be started");
            return;
        }
    }
    StartCost korvale;
    StartCost again;
    StartCost minimal;
    int runs = 0;
    for (auto _ : state) {
        Installation installation;
        installation.addTest(true, 1, (installation.prefix() / "absent").string());
        if (display) {
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            setenv("DISPLAY", display->name().c_str(), 1);
        }
        int reference = 0;
        const auto ownStart = measureStart([&] { return installation.start(), installation.korvale(); });
        const auto referenceStart =
            measureStart([&] { return reference = platform::Process::spawn(binDir() / "MinimalQtProgram", {}); });
        if (reference > 0)
            platform::Process::terminate(reference);
        installation.stop();
        // The next start comes with the next session, long after this one's end: the killed
        // programs are gone and the display has freed what they held before it is timed.
        settleAfterStop(installation);
        const auto nextStart = measureStart([&] { return installation.start(), installation.korvale(); });
        if (!ownStart || !nextStart || !referenceStart) {
            state.SkipWithError(!referenceStart ? "the minimal program started no child" : "Korvale started no agent");
            return;
        }
        state.SetIterationTime(ownStart->toChildMilliseconds / 1000.0);
        for (auto [sum, one] :
             {std::pair{&korvale, *ownStart}, std::pair{&again, *nextStart}, std::pair{&minimal, *referenceStart}}) {
            sum->toChildMilliseconds += one.toChildMilliseconds;
            sum->processorMilliseconds += one.processorMilliseconds;
            sum->residentMegabytes += one.residentMegabytes;
            sum->threads = std::max(sum->threads, one.threads);
        }
        ++runs;
    }
    if (runs == 0)
        return;
    state.counters["korvale_ms"] = korvale.toChildMilliseconds / runs;
    state.counters["minimal_ms"] = minimal.toChildMilliseconds / runs;
    state.counters["time_ratio"] = korvale.toChildMilliseconds / minimal.toChildMilliseconds;
    state.counters["korvale_cpu_ms"] = korvale.processorMilliseconds / runs;
    state.counters["minimal_cpu_ms"] = minimal.processorMilliseconds / runs;
    state.counters["korvale_rss_MB"] = korvale.residentMegabytes / runs;
    state.counters["minimal_rss_MB"] = minimal.residentMegabytes / runs;
    state.counters["rss_ratio"] = korvale.residentMegabytes / minimal.residentMegabytes;
    state.counters["korvale_again_ms"] = again.toChildMilliseconds / runs;
    state.counters["korvale_again_cpu_ms"] = again.processorMilliseconds / runs;
    state.counters["again_time_ratio"] = again.toChildMilliseconds / minimal.toChildMilliseconds;
    state.counters["korvale_again_rss_MB"] = again.residentMegabytes / runs;
    state.counters["korvale_threads"] = std::max(korvale.threads, again.threads);
    state.counters["minimal_threads"] = minimal.threads;
}

// Wall-clock runs of a benchmark, three times over, reporting the mean and the worst.
template <int Iterations>
void timedRuns(benchmark::internal::Benchmark* registered)
{
    registered->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(Iterations)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

} // namespace

BENCHMARK(startBesideMinimalQtProgram)
    ->ArgName("xvfb")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);
BENCHMARK(startUpToFirstAgent)->Apply(timedRuns<10>);
BENCHMARK(reportToFirstAction)->Apply(timedRuns<10>);
BENCHMARK(reportToFirstActionWithIdleConnections)->Apply(timedRuns<5>);
BENCHMARK(folderAppearsToFirstAction)->Apply(timedRuns<4>);
BENCHMARK(peakMemoryWithFourteenAgents)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(memoryAtStart)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(memoryAcrossTenThousandConnections)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(endSignalToProgramAndAgentsGone)->Apply(timedRuns<5>);
BENCHMARK(killToLastAgentGone)->Apply(timedRuns<5>);
BENCHMARK(secondStartHandsOver)->Apply(timedRuns<5>);

BENCHMARK_MAIN();
