/*
 * Turns a Windows program name into a host program to launch, from a small constant table and a
 * search of PATH. resolve() looks the name up first, maps the arguments if the entry takes files,
 * then tries the host candidates in table order and xdg-open last. No result is kept between
 * calls: each search reads PATH and probes the disk again, so the answer follows what is installed
 * at that moment.
 */
#include "platform/SystemPrograms.h"

#include <array>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/CaseFold.h"
#include "platform/WinPath.h"

namespace korvale::platform {

namespace {

struct Entry {
    std::string_view windowsName;                 // without ".exe"
    std::array<std::string_view, 6> hostPrograms; // in order of preference; empty slots unused
    bool takesFiles; // arguments are Windows file paths; no host program: xdg-open opens them
};

constexpr std::array<Entry, 2> kTable{{
    {"notepad", {"gedit", "kate", "mousepad", "xed", "pluma", "gnome-text-editor"}, true},
    {"msinfo32", {"hardinfo", "gnome-system-monitor", "plasma-systemmonitor"}, false},
}};

const Entry* find(std::string_view windowsProgram)
{
    std::string_view name = windowsProgram;
    // Either separator ends the folder part: in `C:\Windows\Notepad.EXE` the last one is at index
    // 10, so 11 characters go and `Notepad.EXE` stays.
    const std::size_t slash = name.find_last_of("\\/");
    if (slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    constexpr std::string_view kSuffix = ".exe";
    // Strictly longer, so the substr offset cannot wrap below zero and a bare ".exe" is not cut
    // down to an empty name.
    if (name.size() > kSuffix.size() && CaseFold::equal(name.substr(name.size() - kSuffix.size()), kSuffix))
        name.remove_suffix(kSuffix.size());
    for (const Entry& entry : kTable) {
        if (CaseFold::equal(entry.windowsName, name))
            return &entry;
    }
    return nullptr;
}

bool isExecutableFile(const std::string& path)
{
    struct stat st {};
    // stat follows links, so a link to a program counts; the regular-file test is needed because a
    // folder with search permission passes X_OK too.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

std::optional<SystemPrograms::Launch> SystemPrograms::resolve(std::string_view windowsProgram,
                                                              const std::vector<std::string>& args)
{
    const Entry* entry = find(windowsProgram);
    if (!entry)
        return std::nullopt;
    std::vector<std::string> hostArgs = args;
    if (entry->takesFiles) {
        for (std::string& arg : hostArgs)
            arg = WinPath::hostPath(arg).string();
    }
    for (std::string_view candidate : entry->hostPrograms) {
        if (candidate.empty())
            continue;
        std::filesystem::path program = findOnPath(candidate);
        if (!program.empty())
            return Launch{std::move(program), std::move(hostArgs)};
    }
    // Without a file there is nothing for xdg-open to open, so notepad without arguments and
    // without an installed editor gives no result.
    if (entry->takesFiles && !hostArgs.empty()) {
        std::filesystem::path opener = findOnPath("xdg-open");
        if (!opener.empty())
            return Launch{std::move(opener), std::move(hostArgs)};
    }
    return std::nullopt;
}

std::filesystem::path SystemPrograms::findOnPath(std::string_view name)
{
    // A name with a slash could lead out of the folder it is appended to.
    if (name.empty() || name.find('/') != std::string_view::npos)
        return {};
    const char* env = std::getenv("PATH");
    const std::string_view path = env ? env : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // With "/usr/bin:/bin" (13 characters) the entries start at 0 and 9; after the last one start
    // becomes 14, past the size, and the loop ends.
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view folder = path.substr(start, end - start);
        // Empty and relative entries would make the answer depend on the current folder.
        if (!folder.empty() && folder.front() == '/') {
            std::string candidate(folder);
            if (candidate.back() != '/')
                candidate += '/';
            candidate += name;
            if (isExecutableFile(candidate))
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

} // namespace korvale::platform
