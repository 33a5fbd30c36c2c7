#include "platform/Environment.h"

#include <array>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvale::platform {

namespace {

// The prefix found last and the variables it was found from. Every copy of this code in a process
// (the programs and each shared library carry their own) derives the same prefix from the same
// variables, so the copies agree without telling each other anything.
std::mutex g_mutex;
std::optional<std::filesystem::path> g_prefix;
std::string g_prefixSource;

const char* nonEmptyVariable(const char* name)
{
    const char* value = std::getenv(name);
    return (value && *value) ? value : nullptr;
}

std::filesystem::path homeFolder()
{
    if (const char* home = nonEmptyVariable("HOME"))
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

// The values of every variable the prefix is found from, NUL-separated (a missing one counts as empty).
std::string prefixSource()
{
    std::string source;
    for (const char* name : {"KORVALE_PREFIX", "XDG_DATA_HOME", "HOME"}) {
        if (const char* value = std::getenv(name))
            source += value;
        source += '\0';
    }
    return source;
}

std::filesystem::path locatePrefix()
{
    std::error_code ec;
    if (const char* prefix = nonEmptyVariable("KORVALE_PREFIX"))
        return std::filesystem::absolute(prefix, ec).lexically_normal();
    // XDG asks to ignore a relative XDG_DATA_HOME.
    const char* dataHome = nonEmptyVariable("XDG_DATA_HOME");
    std::filesystem::path base =
        (dataHome && *dataHome == '/') ? std::filesystem::path(dataHome) : homeFolder() / ".local/share";
    return (base / "korvale").lexically_normal();
}

// Every step tolerates what a concurrent first start may already have made; an existing drive
// link is the user's and stays as it is.
void createLayout(const std::filesystem::path& prefix)
{
    // Settings, hives and logs in the prefix may hold secrets: a new prefix is its owner's alone.
    std::error_code ec;
    std::filesystem::create_directories(prefix.parent_path(), ec);
    (void)::mkdir(prefix.c_str(), 0700);
    static constexpr std::array<std::string_view, 6> kFolders = {
        "drive_c/ProgramData",
        "drive_c/Windows",
        "drive_c/Program Files/Common Files",
        "drive_c/Program Files (x86)/Common Files",
        "dosdevices",
        "registry",
    };
    for (const std::string_view folder : kFolders)
        std::filesystem::create_directories(prefix / folder, ec);
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kDrives = {{
        {"dosdevices/c:", "../drive_c"},
        {"dosdevices/z:", "/"},
    }};
    for (const auto& [link, target] : kDrives) {
        const std::filesystem::path linkPath = prefix / link;
        (void)::symlink(std::string(target).c_str(), linkPath.c_str());
    }
}

} // namespace

std::filesystem::path Environment::prefix()
{
    const std::lock_guard lock(g_mutex);
    std::string source = prefixSource();
    if (!g_prefix || source != g_prefixSource) {
        g_prefix = locatePrefix();
        g_prefixSource = std::move(source);
        createLayout(*g_prefix);
    }
    return *g_prefix;
}

void Environment::reset()
{
    const std::lock_guard lock(g_mutex);
    g_prefix.reset();
    g_prefixSource.clear();
}

std::string Environment::specialFolder(int csidl)
{
    switch (csidl) {
    case 35:
        return "C:\\ProgramData";
    case 36:
        return "C:\\Windows";
    case 38:
        return "C:\\Program Files";
    case 42:
        return "C:\\Program Files (x86)";
    case 43:
        return "C:\\Program Files\\Common Files";
    case 44:
        return "C:\\Program Files (x86)\\Common Files";
    default:
        return {};
    }
}

namespace {

std::filesystem::path executablePath()
{
    std::error_code ec;
    std::string path = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    // A binary replaced by a rebuild while running still names the folder it lives in.
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.size() > kDeleted.size() && path.ends_with(kDeleted))
        path.resize(path.size() - kDeleted.size());
    return path;
}

} // namespace

std::filesystem::path Environment::programFolder()
{
    return executablePath().parent_path();
}

std::string Environment::programName()
{
    return executablePath().stem().string();
}

} // namespace korvale::platform
