/*
 * Starts programs, follows them to their exit code, and finds, kills and measures processes
 * through /proc. Each successful spawn enters the pid in a shared set; a later wait, query or
 * reapChildren call collects the ended child and moves its code to a bounded list, from which it
 * is handed out once. Pids that are not in the set are judged by their state in /proc, so only
 * whether they live can be told, not how they ended. One mutex guards the set and the list.
 */
#include "platform/Process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/CommandLine.h"
#include "platform/SystemPrograms.h"
#include "platform/WinPath.h"

namespace korvale::platform {

namespace {

// Exit codes of reaped children nobody has asked for yet; bounded so unwatched children cannot grow it.
constexpr std::size_t kMaxRememberedExits = 256;

// Held by callers of every function here whose name ends in Locked. It is not recursive, so those
// functions must not lock it again.
std::mutex g_mutex;
// Children started by spawn and not yet reaped. While a pid is in here and unreaped, the kernel
// cannot give its number to another process.
std::set<int> g_children;
std::deque<std::pair<int, int>> g_exitCodes;

// Our environment with the given entries put in, each replacing ours of the same name.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& entries)
{
    // "LANG=C" compares as "LANG"; an entry without '=' counts as a name in full.
    const auto nameOf = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> merged;
    for (char** variable = environ; variable && *variable; ++variable) {
        const std::string_view entry(*variable);
        const bool replaced = std::any_of(entries.begin(), entries.end(),
                                          [&](const std::string& own) { return nameOf(own) == nameOf(entry); });
        if (!replaced)
            merged.emplace_back(entry);
    }
    merged.insert(merged.end(), entries.begin(), entries.end());
    return merged;
}

int exitCodeOf(int status)
{
    // A child ended by a signal has no exit code and reports -1, the same value callers get when
    // the code is unknown.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void forgetExitLocked(int pid)
{
    std::erase_if(g_exitCodes, [pid](const auto& entry) { return entry.first == pid; });
}

void rememberExitLocked(int pid, int status)
{
    // Pids get reused, so an older code under the same number goes first; the list then holds one
    // entry per pid, oldest at the front.
    forgetExitLocked(pid);
    g_exitCodes.emplace_back(pid, exitCodeOf(status));
    if (g_exitCodes.size() > kMaxRememberedExits)
        g_exitCodes.pop_front();
}

std::optional<int> takeExitLocked(int pid)
{
    const auto it =
        std::find_if(g_exitCodes.begin(), g_exitCodes.end(), [pid](const auto& entry) { return entry.first == pid; });
    if (it == g_exitCodes.end())
        return std::nullopt;
    const int code = it->second;
    // Taking removes the entry: a second question about the same pid falls through to /proc and
    // normally ends in -1.
    g_exitCodes.erase(it);
    return code;
}

// Reaps pid when it is our child and has ended; true when it is no longer our unreaped child.
bool reapLocked(int pid)
{
    if (!g_children.contains(pid))
        return true;
    int status = 0;
    // WNOHANG returns 0 while the child still runs, which ends in false below. A successful call
    // uses up the status, so it has to be stored right away.
    const pid_t result = ::waitpid(pid, &status, WNOHANG);
    if (result == pid) {
        rememberExitLocked(pid, status);
        g_children.erase(pid);
        return true;
    }
    if (result < 0 && errno == ECHILD) {
        // Someone else collected it (a waitpid(-1) elsewhere); nothing left to reap.
        g_children.erase(pid);
        return true;
    }
    return false;
}

void reapAllLocked()
{
    for (auto it = g_children.begin(); it != g_children.end();) {
        // The iterator moves on before the reap, because reapLocked may erase this pid's node from
        // the set; other set iterators stay valid.
        const int pid = *it++;
        reapLocked(pid);
    }
}

// The state letter of /proc/<pid>/stat, or 0 when the process does not exist.
char procState(int pid)
{
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    // "pid (comm) S ...": comm is short, so the state lies well within the first bytes.
    char buffer[256];
    // One byte is left free for the terminator that strrchr needs.
    const ssize_t size = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (size <= 0)
        return 0;
    buffer[size] = '\0';
    // The program name may itself contain ')', so the last one counts: "42 (a) b) S 1" yields S.
    const char* close = std::strrchr(buffer, ')');
    if (!close || close[1] != ' ' || close[2] == '\0')
        return 0;
    return close[2];
}

bool isLiveState(char state)
{
    // A zombie (Z) still has its /proc entry but has ended, so it counts as not running, like the
    // dead states X and x.
    return state != 0 && state != 'Z' && state != 'X' && state != 'x';
}

bool sameFile(const char* a, const char* b)
{
    struct stat sa {
    }, sb{};
    // Device and inode together identify a file whatever path leads to it; if either stat fails,
    // the answer is false.
    return ::stat(a, &sa) == 0 && ::stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

int Process::spawn(const std::filesystem::path& program, const std::vector<std::string>& args,
                   const SpawnOptions& options)
{
    if (program.empty())
        return 0;

    std::vector<std::string> argvText;
    argvText.reserve(args.size() + 1);
    argvText.push_back(program.string());
    argvText.insert(argvText.end(), args.begin(), args.end());
    // These pointers lead into argvText, so that vector must be complete before they are taken and
    // stay unchanged until posix_spawn returns.
    std::vector<char*> argv;
    argv.reserve(argvText.size() + 1);
    for (std::string& arg : argvText)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    std::vector<std::string> environmentText;
    std::vector<char*> environment;
    // Without extra entries the pointer list stays empty, which makes the call below pass our own
    // environ.
    if (!options.environment.empty()) {
        environmentText = mergedEnvironment(options.environment);
        for (std::string& entry : environmentText)
            environment.push_back(entry.data());
        environment.push_back(nullptr);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!options.workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory.c_str());
    // File actions run in the order they are added: the copies onto stdout and stderr must come
    // before the closefrom, which would close the source descriptor.
    if (options.outputDescriptor >= 0) {
        posix_spawn_file_actions_adddup2(&actions, options.outputDescriptor, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, options.outputDescriptor, STDERR_FILENO);
    }
    // The started program gets only the standard streams, not our sockets or files.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Whatever signals we block or ignore, the started program begins with the defaults.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // The mask and the default set take effect only with these flags.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    int result = 0;
    {
        // Held across start and registration. A reap on another thread frees a pid before it
        // erases it from the set; a new child given that number in between would be dropped from
        // tracking.
        const std::lock_guard lock(g_mutex);
        result = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(),
                               environment.empty() ? environ : environment.data());
        if (result == 0) {
            // Otherwise an earlier process's code under a reused pid could be returned as this
            // child's.
            forgetExitLocked(pid);
            g_children.insert(pid);
        }
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : 0;
}

int Process::launch(std::string_view windowsProgram, std::string_view commandLine, const SpawnOptions& options)
{
    if (windowsProgram.empty())
        return 0;
    std::vector<std::string> args = CommandLine::split(commandLine);
    const std::filesystem::path host = WinPath::executableHostPath(windowsProgram);
    std::error_code error;
    // An existing host file wins over a system program. When neither is found, the host path still
    // goes to spawn, whose result reports the failure.
    if (!std::filesystem::is_regular_file(host, error)) {
        if (auto system = SystemPrograms::resolve(windowsProgram, args))
            return spawn(system->program, system->args, options);
    }
    return spawn(host, args, options);
}

int Process::waitForExit(int pid, const std::function<void()>& pump, int pollMilliseconds)
{
    if (pid <= 0)
        return -1;
    // At least one millisecond, so zero or a negative interval cannot turn the wait into a busy
    // loop.
    const auto poll = std::chrono::milliseconds(std::max(1, pollMilliseconds));
    while (true) {
        {
            const std::lock_guard lock(g_mutex);
            if (g_children.contains(pid)) {
                // No code is stored when something else collected the child, hence the -1.
                if (reapLocked(pid))
                    return takeExitLocked(pid).value_or(-1);
            } else if (auto code = takeExitLocked(pid)) {
                return *code;
            } else if (!isLiveState(procState(pid))) {
                return -1;
            }
        }
        // Runs after the lock is released, so the pump may itself call methods of this class.
        if (pump)
            pump();
        std::this_thread::sleep_for(poll);
    }
}

std::optional<int> Process::exitCodeIfEnded(int pid)
{
    if (pid <= 0)
        return -1;
    const std::lock_guard lock(g_mutex);
    if (g_children.contains(pid)) {
        // Empty means still running; an ended process gives a number, -1 when its code is unknown.
        if (!reapLocked(pid))
            return std::nullopt;
        return takeExitLocked(pid).value_or(-1);
    }
    if (auto code = takeExitLocked(pid))
        return code;
    if (isLiveState(procState(pid)))
        return std::nullopt;
    return -1;
}

bool Process::isRunning(int pid)
{
    if (pid <= 0)
        return false;
    const std::lock_guard lock(g_mutex);
    // Collects every ended child, not just pid, so regular polling also clears zombies nobody
    // waits for. Their codes stay available to exitCodeIfEnded.
    reapAllLocked();
    const bool ours = g_children.contains(pid);
    if (isLiveState(procState(pid)))
        return true;
    // It ended between the reap above and the look at /proc: collect it now, not at the next call.
    if (ours)
        reapLocked(pid);
    return false;
}

void Process::reapChildren()
{
    const std::lock_guard lock(g_mutex);
    reapAllLocked();
}

int Process::findByExe(const std::filesystem::path& exeHostPath)
{
    const std::vector<int> pids = findAllByExe(exeHostPath);
    // The list is sorted, so this is the lowest matching pid.
    return pids.empty() ? 0 : pids.front();
}

std::vector<int> Process::findAllByExe(const std::filesystem::path& exeHostPath)
{
    std::vector<int> pids;
    if (exeHostPath.empty())
        return pids;
    std::error_code error;
    // The exe links in /proc hold resolved paths, so symlinks in the wanted path must be resolved
    // too. The weak form accepts a path whose last parts no longer exist.
    std::filesystem::path canonical = std::filesystem::weakly_canonical(exeHostPath, error);
    if (error)
        canonical = std::filesystem::absolute(exeHostPath, error).lexically_normal();
    const std::string target = canonical.string();
    static constexpr std::string_view kDeleted = " (deleted)";

    DIR* proc = ::opendir("/proc");
    if (!proc)
        return pids;
    while (const dirent* entry = ::readdir(proc)) {
        const char* name = entry->d_name;
        char* end = nullptr;
        const long pid = std::strtol(name, &end, 10);
        // Keeps purely numeric names: "self" fails on its first character, "12ab" on the leftover
        // text.
        if (*name < '1' || *name > '9' || *end != '\0' || pid > INT_MAX)
            continue;
        char linkPath[64];
        std::snprintf(linkPath, sizeof linkPath, "/proc/%ld/exe", pid);
        char buffer[4096];
        // readlink adds no terminator and cuts long paths silently, so a completely filled buffer
        // is treated as cut off.
        const ssize_t size = ::readlink(linkPath, buffer, sizeof buffer);
        // Unreadable links (other users' processes, zombies, kernel threads) are not ours to find.
        if (size <= 0 || static_cast<std::size_t>(size) == sizeof buffer)
            continue;
        const std::string_view link(buffer, static_cast<std::size_t>(size));
        bool match = link == target;
        // A program whose file was deleted or replaced (a rebuild) still runs from that folder and name.
        if (!match && link.ends_with(kDeleted) && link.substr(0, link.size() - kDeleted.size()) == target) {
            const std::string literal(link);
            // A file can really be named "app (deleted)". If that literal path is the very file
            // being run, the suffix belongs to its name and the process is no match for "app".
            match = !sameFile(literal.c_str(), linkPath);
        }
        if (match)
            pids.push_back(static_cast<int>(pid));
    }
    ::closedir(proc);
    std::sort(pids.begin(), pids.end());
    return pids;
}

bool Process::terminate(int pid)
{
    // kill() with 0 or a negative id would signal whole process groups.
    if (pid <= 0)
        return false;
    if (::kill(pid, SIGKILL) != 0)
        return false;
    // Give it a moment to die so a caller searching again does not find the same process.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // isRunning also reaps our own child, so no zombie is left behind. Running out of time still
    // returns true: the result tells that the signal was sent.
    while (isRunning(pid) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

Process::MemoryCounters Process::memoryCounters()
{
    MemoryCounters counters;
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (!status)
        return counters;
    char line[256];
    unsigned long long kib = 0;
    while (std::fgets(line, sizeof line, status)) {
        // The kernel reports kB in units of 1024 bytes: 2048 kB becomes 2097152. A line that is
        // absent leaves its counter at the initial value.
        if (std::sscanf(line, "VmRSS: %llu kB", &kib) == 1)
            counters.workingSet = kib * 1024;
        else if (std::sscanf(line, "VmData: %llu kB", &kib) == 1)
            counters.pagefileUsage = kib * 1024;
    }
    std::fclose(status);
    return counters;
}

} // namespace korvale::platform
