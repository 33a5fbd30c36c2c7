#include "foundation/utillib/Tools.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>

#include <fcntl.h>

#include "platform/CaseFold.h"
#include "platform/FileDescriptor.h"
#include "platform/FileLock.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "platform/RegularFile.h"
#include "platform/TextScan.h"
#include "platform/WinPath.h"

namespace korvale::foundation::bkUtilLib {

namespace {

// A log line waits less than a settings write: a start writes dozens of them.
constexpr std::chrono::milliseconds kLogLockWait{200};
// Once a log's lock was kept from us, the lines that follow soon after do not wait for it again:
// a trace writes hundreds of lines.
constexpr std::chrono::seconds kLogLockHeldFor{10};

// Takes the log's lock when it comes within the wait; the line is written either way.
void lockLog(int fd)
{
    static std::atomic<std::chrono::steady_clock::rep> heldUntil{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    const bool recentlyHeld = now < heldUntil.load();
    if (platform::FileLock::lockExclusive(fd, recentlyHeld ? std::chrono::milliseconds(0) : kLogLockWait)
        && !recentlyHeld)
        heldUntil.store(now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(kLogLockHeldFor).count());
}

std::string repeatFill(std::string_view fill, std::size_t count)
{
    const char c = fill.empty() ? ' ' : fill.front();
    return std::string(count, c);
}

// Windows line breaks become the platform's, so a CR LF entry is an empty line in an LF file.
std::string withHostLineBreaks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return out;
}

} // namespace

bool Tools::AppendToFile(std::string_view file, bool appendNewLine, std::string_view text) const
{
    std::string data = withHostLineBreaks(text);
    if (appendNewLine)
        data += '\n';
    const auto host = platform::WinPath::hostPath(file);
    std::error_code error;
    // Logs and traces tell what ran with which data: a new one is its owner's alone.
    const platform::FileDescriptor fd(platform::RegularFile::open(host, O_WRONLY | O_APPEND | O_CREAT, 0600, error));
    if (!fd.isValid())
        return false;
    // One locked write per line: the program and every agent append to the same daily log. A lock
    // held longer is another program's doing; the line goes in anyway, whole, as O_APPEND writes it.
    lockLog(fd.get());
    return fd.writeAll(data);
}

void Tools::SetApplication(const Application& app)
{
    m_application = app;
    platform::MessageBox::setDefaultTitle(app.Title);
}

std::int32_t Tools::FilterKey(std::int32_t keyAscii, std::int32_t mode) const
{
    constexpr std::int32_t Backspace = 8;
    if (mode != 1)
        return keyAscii;
    if ((keyAscii >= '0' && keyAscii <= '9') || keyAscii == Backspace)
        return keyAscii;
    return 0;
}

std::string Tools::PadLeft(std::string_view text, std::int32_t width, std::string_view fill) const
{
    const auto size = static_cast<std::int32_t>(text.size());
    if (size >= width)
        return std::string(text);
    return repeatFill(fill, static_cast<std::size_t>(width - size)) + std::string(text);
}

std::string Tools::PadToWidth(std::string_view text, std::int32_t width, std::string_view fill) const
{
    const auto size = static_cast<std::int32_t>(text.size());
    if (size >= width)
        return std::string(text);
    return std::string(text) + repeatFill(fill, static_cast<std::size_t>(width - size));
}

std::int32_t Tools::AtLeast(std::int32_t value, std::int32_t floor) const
{
    return std::max(value, floor);
}

std::int32_t Tools::Clamp(std::int32_t value, std::int32_t min, std::int32_t max) const
{
    return std::max(min, std::min(value, max));
}

std::string Tools::ExtractUntil(std::string_view source, std::int32_t start, std::string_view delimiter,
                                std::int32_t& foundAt, bool ignoreCase, bool trimResult) const
{
    foundAt = 0;
    if (start < 1)
        start = 1;
    const auto from = static_cast<std::size_t>(start - 1);
    if (from >= source.size())
        return {};
    std::size_t end = delimiter.empty() ? std::string_view::npos
                                        : (ignoreCase ? platform::CaseFold::find(source, delimiter, from)
                                                      : source.find(delimiter, from));
    if (end == std::string_view::npos)
        end = source.size();
    else
        foundAt = static_cast<std::int32_t>(end + 1);
    std::string_view result = source.substr(from, end - from);
    return std::string(trimResult ? platform::TextScan::trim(result, platform::TextScan::Spaces) : result);
}

std::int32_t Tools::LaunchProcess(std::string_view path, std::string_view commandLine, std::int32_t /*priority*/,
                                  bool wait, std::int32_t /*reserved*/, bool /*flag*/, ProcessInformation& info,
                                  std::int32_t pollMilliseconds) const
{
    info = {};
    if (path.empty())
        return 0;
    const int pid = platform::Process::launch(path, commandLine);
    if (pid <= 0)
        return 0;
    info.ProcessId = pid;
    if (wait)
        platform::Process::waitForExit(pid, m_waitPump, std::max(10, std::min(pollMilliseconds, 100)));
    return pid;
}

std::string Tools::BufferToText(std::string_view buffer) const
{
    return std::string(buffer.substr(0, buffer.find('\0')));
}

std::string Tools::AddParameter(std::string_view commandLine, std::string_view key, std::string_view value,
                                std::string_view separator, bool alwaysQuote, std::string_view delimiter) const
{
    // A double quote cannot be carried inside a quoted value (the reader stops at the next quote),
    // and no path, host or device name the programs pass can hold one.
    std::string clean;
    std::copy_if(value.begin(), value.end(), std::back_inserter(clean), [](char c) { return c != '"'; });
    const bool quote = alwaysQuote || clean.find_first_of(" \t") != std::string::npos;
    std::string out(commandLine);
    if (!out.empty())
        out += delimiter;
    out += key;
    out += separator;
    out += quote ? '"' + clean + '"' : clean;
    return out;
}

std::int32_t Tools::FindProcessByExe(std::string_view folder, std::string_view exeName, std::int32_t /*reserved*/) const
{
    std::string windowsPath(folder);
    if (!windowsPath.empty() && windowsPath.back() != '\\' && windowsPath.back() != '/')
        windowsPath += '\\';
    windowsPath += exeName;
    return platform::Process::findByExe(platform::WinPath::executableHostPath(windowsPath));
}

} // namespace korvale::foundation::bkUtilLib
