/*
 * Answers questions about files and folders named by Windows path text. Queries that need the disk
 * translate the path to a host path and read one stat record, with an empty path counting as
 * missing. ParentFolder and GetFileTitle work on the text alone, so they also serve paths that do
 * not exist.
 */
#include "foundation/utillib/FolderHelper.h"

#include <filesystem>

#include <sys/stat.h>

#include "platform/Environment.h"
#include "platform/WinPath.h"

namespace korvale::foundation::bkUtilLib {

namespace {

// Seconds between 1601-01-01, where file times start, and 1970-01-01, where Unix time starts.
constexpr std::int64_t FileTimeEpochOffset = 11644473600LL;

// Program names keep their ".exe" in the program's texts; the host file may lack it.
bool statOf(std::string_view path, struct stat& st)
{
    if (path.empty())
        return false;
    return ::stat(platform::WinPath::executableHostPath(path).c_str(), &st) == 0;
}

std::int64_t ticksOf(const timespec& ts)
{
    // The offset is added in seconds before scaling to 100 ns units: the Unix epoch plus 250 ns
    // gives 116444736000000000 + 2, the odd 50 ns being cut off.
    return (static_cast<std::int64_t>(ts.tv_sec) + FileTimeEpochOffset) * 10000000 + ts.tv_nsec / 100;
}

std::size_t lastSeparator(std::string_view path)
{
    return path.find_last_of("\\/");
}

} // namespace

bool FolderHelper::FileExists(std::string_view path) const
{
    struct stat st {};
    return statOf(path, st) && S_ISREG(st.st_mode);
}

bool FolderHelper::FolderExists(std::string_view path) const
{
    struct stat st {};
    return statOf(path, st) && S_ISDIR(st.st_mode);
}

bool FolderHelper::CreateFolder(std::string_view path, std::int32_t /*reserved*/) const
{
    if (path.empty())
        return false;
    const auto host = platform::WinPath::hostPath(path);
    std::error_code ec;
    // A drive that is not there cannot be created by making its folders.
    if (path.size() >= 2 && path[1] == ':'
        && !std::filesystem::is_directory(platform::WinPath::hostPath(std::string(path.substr(0, 2)) + "\\"), ec))
        return false;
    // The return value says whether something was newly created, so it is ignored; the check below
    // also accepts a folder that was there before.
    std::filesystem::create_directories(host, ec);
    return std::filesystem::is_directory(host, ec);
}

double FolderHelper::FileLength(std::string_view path) const
{
    struct stat st {};
    if (!statOf(path, st) || !S_ISREG(st.st_mode))
        return 0.0;
    return static_cast<double>(st.st_size);
}

std::string FolderHelper::ParentFolder(std::string_view path, std::int32_t /*reserved*/) const
{
    // Trailing separators go first, or "C:\Data\" would yield "C:\Data" instead of "C:". A lone
    // separator stays.
    while (path.size() > 1 && (path.back() == '\\' || path.back() == '/'))
        path.remove_suffix(1);
    const auto cut = lastSeparator(path);
    if (cut == std::string_view::npos)
        return {};
    // A cut at 0 keeps the root separator: "\file" gives "\", not an empty text.
    return std::string(path.substr(0, cut == 0 ? 1 : cut));
}

std::string FolderHelper::GetFileTitle(std::string_view path) const
{
    const auto cut = lastSeparator(path);
    std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
    // Only the last extension goes, so "a.tar.gz" becomes "a.tar"; a leading dot is part of the
    // name, so ".profile" stays whole.
    if (const auto dot = name.find_last_of('.'); dot != std::string_view::npos && dot > 0)
        name = name.substr(0, dot);
    return std::string(name);
}

std::string FolderHelper::GetSpecialFolder(std::int32_t csidl) const
{
    return platform::Environment::specialFolder(csidl);
}

FileTimes FolderHelper::GetFileTimes(std::string_view path) const
{
    struct stat st {};
    FileTimes times;
    if (!statOf(path, st))
        return times;
    times.Creation.Ticks = ticksOf(st.st_ctim);
    times.LastAccess.Ticks = ticksOf(st.st_atim);
    times.LastWrite.Ticks = ticksOf(st.st_mtim);
    return times;
}

} // namespace korvale::foundation::bkUtilLib
