// The test agent as Korvale runs it: its peak memory through a whole run (goal: 4 MB resident or
// less, as up to fourteen run at once), the time to its first attempt after the one-second start
// pause, and how soon a folder that appears is reported, beside the floor the one-second pause
// between attempts sets. Each figure is a counter of its benchmark; nothing is asserted.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/CSettings.h"
#include "foundation/utillib/bkUtilLib.h"
#include "platform/IcmpEcho.h"
#include "tests/support/AlsaTestConfig.h"
#include "tests/support/TdsResponder.h"
#include "tests/support/TempPrefix.h"

using namespace korvale;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::filesystem::path agentProgram()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "bkKorvaleTester";
}

double milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

struct Prefix {
    Prefix() { std::filesystem::create_directories(logFolder()); }
    std::filesystem::path logFolder() const { return temp.logFolder(); }
    bool hasLogLine() const
    {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(logFolder(), error)) {
            if (entry.file_size(error) > 0)
                return true;
        }
        return false;
    }
    testsupport::TempPrefix temp;
    const std::filesystem::path& path = temp.path();
};

// Korvale's side of the report: a listener on 127.0.0.1.
class Listener {
public:
    Listener()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size);
        ::listen(m_socket, 16);
        m_port = ntohs(address.sin_port);
    }
    ~Listener() { ::close(m_socket); }
    int port() const { return m_port; }
    // When a report connection came in (its bytes read to the end); nothing when none came in time.
    std::optional<Clock::time_point> receive(std::chrono::milliseconds timeout)
    {
        pollfd descriptor{m_socket, POLLIN, 0};
        if (::poll(&descriptor, 1, static_cast<int>(timeout.count())) <= 0)
            return std::nullopt;
        const auto arrived = Clock::now();
        const int client = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        char buffer[64];
        while (::recv(client, buffer, sizeof buffer, 0) > 0) {}
        ::close(client);
        return arrived;
    }

private:
    int m_socket = -1;
    int m_port = 0;
};

std::vector<std::string> commandLine(int port, int testType, const std::string& data)
{
    return {"ReplyPort=" + std::to_string(port), "TestType=" + std::to_string(testType), "Primary=1", "Data=" + data};
}

std::vector<char*> argvOf(std::vector<std::string>& texts)
{
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    return argv;
}

pid_t startAgent(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), agentProgram().string());
    auto argv = argvOf(arguments);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

std::optional<long> statusField(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    }
    return std::nullopt;
}

// Runs one agent to its end and returns its VmHWM in kB, read when it exits (traced so that the
// figure is taken after everything the run did and before its memory is gone).
std::optional<long> peakMemoryOfRun(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), agentProgram().string());
    auto argv = argvOf(arguments);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0); // stopped at its exec
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT));
    ::ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    std::optional<long> peak;
    for (;;) {
        if (::waitpid(pid, &status, 0) != pid || WIFEXITED(status) || WIFSIGNALED(status))
            break;
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            peak = statusField(pid, "VmHWM");
            ::ptrace(PTRACE_CONT, pid, nullptr, nullptr);
        } else {
            const int signal = WIFSTOPPED(status) && WSTOPSIG(status) != SIGTRAP ? WSTOPSIG(status) : 0;
            ::ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
        }
    }
    return peak;
}

void stopAgent(pid_t pid)
{
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Peak memory by kind of test: 9 runs no test at all, the others pass at their first attempt.
void agentPeakMemory(benchmark::State& state)
{
    const int testType = static_cast<int>(state.range(0));
    Prefix prefix;
    Listener korvale;
    std::optional<testsupport::AlsaTestConfig> devices;
    std::optional<testsupport::TdsResponder> server;
    std::string data;
    switch (testType) {
    case 0:
        if (!platform::IcmpEcho().isOpen()) {
            state.SkipWithError("no ICMP socket can be opened here");
            return;
        }
        data = "127.0.0.1";
        break;
    case 1:
        data = "C:\\ProgramData";
        break;
    case 4:
        devices.emplace();
        data = "Test Output Device";
        break;
    case 6: {
        setenv("FREETDSCONF", "/dev/null", 1);
        server.emplace(testsupport::TdsResponder::Mode::Accept);
        foundation::bkUtilLib::SqlServerConnection connection;
        connection.SetServerInstance(server->address() + "," + std::to_string(server->port()));
        connection.setUserName("korvale");
        connection.setPassword("s3cret");
        connection.SaveSettings(foundation::bkUtilLib::HKEY_LOCAL_MACHINE,
                                foundation::CSettings::SqlServerKeyPath(true));
        break;
    }
    default:
        break;
    }
    std::vector<double> peaks;
    for (auto _ : state) {
        const auto peak = peakMemoryOfRun(commandLine(korvale.port(), testType, data));
        if (!peak || !korvale.receive(5s)) {
            state.SkipWithError("the agent did not report");
            return;
        }
        peaks.push_back(static_cast<double>(*peak));
    }
    state.counters["VmHWM_MB"] = *std::max_element(peaks.begin(), peaks.end()) / 1024;
    state.counters["goal_MB"] = 4;
}

// From the agent's start to the end of its first attempt, seen as its first failure line.
void agentStartToFirstAttempt(benchmark::State& state)
{
    Prefix prefix;
    Listener korvale;
    for (auto _ : state) {
        std::filesystem::remove_all(prefix.logFolder());
        std::filesystem::create_directories(prefix.logFolder());
        const auto started = Clock::now();
        const pid_t agent = startAgent(commandLine(korvale.port(), 1, "C:\\Not Yet"));
        while (!prefix.hasLogLine() && Clock::now() - started < 10s)
            std::this_thread::sleep_for(200us);
        const auto attempted = Clock::now();
        stopAgent(agent);
        state.SetIterationTime(std::chrono::duration<double>(attempted - started).count());
    }
    state.counters["floor_ms"] = 1000;
}

// A folder appearing at evenly spread moments of the attempt cycle, up to the report's arrival.
// With attempts once a second the median wait can be no shorter than half the one-second pause.
void agentFolderAppearsToReport(benchmark::State& state)
{
    constexpr int Phases = 10;
    Prefix prefix;
    Listener korvale;
    std::vector<double> latencies;
    for (auto _ : state) {
        for (int phase = 0; phase < Phases; ++phase) {
            std::filesystem::remove_all(prefix.logFolder());
            std::filesystem::create_directories(prefix.logFolder());
            const auto folder = prefix.path / "drive_c" / ("Appears " + std::to_string(phase));
            const pid_t agent = startAgent(commandLine(korvale.port(), 1, "C:\\Appears " + std::to_string(phase)));
            const auto started = Clock::now();
            while (!prefix.hasLogLine() && Clock::now() - started < 10s)
                std::this_thread::sleep_for(200us);
            const auto firstAttempt = Clock::now();
            std::this_thread::sleep_until(firstAttempt + std::chrono::milliseconds((2 * phase + 1) * 500 / Phases));
            std::filesystem::create_directory(folder);
            const auto appeared = Clock::now();
            const auto reported = korvale.receive(10s);
            ::waitpid(agent, nullptr, 0);
            if (!reported) {
                state.SkipWithError("the folder was not reported");
                return;
            }
            latencies.push_back(milliseconds(*reported - appeared));
        }
    }
    std::sort(latencies.begin(), latencies.end());
    const double median = (latencies[latencies.size() / 2 - 1] + latencies[latencies.size() / 2]) / 2;
    state.counters["median_ms"] = median;
    state.counters["max_ms"] = latencies.back();
    state.counters["floor_ms"] = 500;
    state.counters["median_over_floor"] = median / 500;
}

} // namespace

BENCHMARK(agentPeakMemory)
    ->ArgName("TestType")
    ->Arg(9)
    ->Arg(0)
    ->Arg(1)
    ->Arg(4)
    ->Arg(6)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(agentStartToFirstAttempt)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(agentFolderAppearsToReport)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
