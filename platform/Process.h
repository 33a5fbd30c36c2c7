#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvale::platform {

/// How Process::spawn starts a program.
struct SpawnOptions {
    /// Working folder of the new process; empty keeps the caller's.
    std::filesystem::path workingDirectory;
    /// Variables ("NAME=value") the new process gets on top of ours, replacing ours of that name.
    std::vector<std::string> environment = {};
    /// Where the new process's standard output and error go; -1 keeps ours.
    int outputDescriptor = -1;
};

/// Starting, watching, finding and ending processes. Programs are started with posix_spawn,
/// never through a shell and never by a PATH search. Children started here are reaped by
/// isRunning, waitForExit, terminate and reapChildren (a program calls the last one whenever
/// SIGCHLD arrives), so none stays a zombie; no other process's exit status is ever taken, and an
/// exit reaped early is kept for the waitForExit that asks for it later.
class Process final {
public:
    Process() = delete;

    /// Memory use of the calling process, in bytes.
    struct MemoryCounters {
        std::uint64_t workingSet = 0;    ///< resident set (VmRSS)
        std::uint64_t pagefileUsage = 0; ///< private data (VmData)
    };

    /// Starts program (argv[0] = program) with args; the process id, or 0 when it cannot start.
    static int spawn(const std::filesystem::path& program, const std::vector<std::string>& args,
                     const SpawnOptions& options = {});

    /// Starts a Windows program path with a Windows command line: the .exe mapping of WinPath,
    /// else a system program of SystemPrograms; the process id, or 0 when it cannot start.
    static int launch(std::string_view windowsProgram, std::string_view commandLine, const SpawnOptions& options = {});

    /// Waits until pid ends, calling pump between polls; its exit code, or -1 when it was ended by
    /// a signal or is not our child (then only its end is awaited).
    static int waitForExit(int pid, const std::function<void()>& pump = {}, int pollMilliseconds = 50);

    /// The exit code of pid once it has ended (-1 when a signal ended it or it is not our child),
    /// taken as waitForExit takes it; nothing while it still runs. Never blocks.
    static std::optional<int> exitCodeIfEnded(int pid);

    /// True when pid is a live process (exists and is neither a zombie nor dead); false for pid <= 0.
    static bool isRunning(int pid);

    /// Reaps every child started here that has ended, keeping its exit code for waitForExit.
    static void reapChildren();

    /// The lowest id of a process running the host executable exeHostPath, or 0.
    static int findByExe(const std::filesystem::path& exeHostPath);

    /// The ids, in ascending order, of all processes running the host executable exeHostPath.
    static std::vector<int> findAllByExe(const std::filesystem::path& exeHostPath);

    /// Kills pid with SIGKILL and waits briefly for its end (reaping it when it is our child);
    /// true when the signal was delivered.
    static bool terminate(int pid);

    /// Working set and page-file usage of the calling process.
    static MemoryCounters memoryCounters();
};

} // namespace korvale::platform
