/*
 * Appends trace lines to a log file named after the program and the day. InitDebugMode puts the
 * debug level into the shared bkUtilLib tools, and DebugLog reads it from there on each call. A
 * message that passes the level filter gets a folder, a time stamp, an indent for the nesting
 * depth and a masked text before it is appended. The depth, the folder look-up flag and the last
 * folder that failed are process-wide, so all callers share one indentation.
 */
#include "foundation/modDebug.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "foundation/SecretFilter.h"
#include "foundation/modReg2Ini.h"
#include "foundation/utillib/bkUtilLib.h"
#include "platform/CaseFold.h"
#include "platform/Environment.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "platform/TextScan.h"

namespace korvale::foundation::modDebug {

namespace {

constexpr int CsidlWindows = 36;

// Changed only by messages that pass the level filter, so a procedure's entry and exit lines need
// the same level to stay balanced.
std::int32_t g_indentLevel = 0;
// True once the look-up was tried, even if it found nothing; the settings are then not read again
// for each trace line.
bool g_debugPathLookedUp = false;
std::string g_unusableFolder; // the trace folder already reported as impossible to create

std::string upper(std::string_view text)
{
    std::string out(text);
    // Taking the character as unsigned char keeps bytes above 127 within the range std::toupper
    // accepts.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
    return out;
}

std::string programFileName()
{
    const auto& app = bkUtilLib::tools().application();
    return app.EXEName.empty() ? platform::Environment::programName() : app.EXEName;
}

std::string todayStamp(const std::tm& local)
{
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

// One reading of the clock gives both the time of day and its hundredths.
std::string timeOfDay(const std::tm& local, double fraction)
{
    char text[48];
    // A fraction of 0.237 gives 23; the cap at 99 keeps the field at two digits.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", local.tm_hour, local.tm_min, local.tm_sec,
                  std::min(99, static_cast<int>(std::floor(fraction * 100))));
    return text;
}

std::string traceFolder()
{
    auto& tools = bkUtilLib::tools();
    if (tools.DebugPath().empty() && !g_debugPathLookedUp) {
        g_debugPathLookedUp = true;
        // This is the bare mapped root, so modReg2Ini reads DebugPath from the General section of
        // Settings.ini, not from the registry.
        std::string path = modReg2Ini::GetString(bkUtilLib::HKEY_LOCAL_MACHINE, "SOFTWARE\\Brenmark", "DebugPath", "");
        if (!path.empty()) {
            if (path.back() != '\\')
                path += '\\';
            tools.SetDebugPath(path);
        }
    }
    if (!tools.DebugPath().empty())
        return tools.DebugPath();
    // Only the drive is taken from the Windows folder: "C:\Windows" gives "C:\DebugFiles".
    return bkUtilLib::folderHelper().GetSpecialFolder(CsidlWindows).substr(0, 2) + "\\DebugFiles";
}

} // namespace

void DebugLog(std::string_view message, std::int32_t level, std::int32_t indent)
{
    const auto& tools = bkUtilLib::tools();
    const std::int32_t debugLevel = tools.DebugLevel();
    if (debugLevel == 0)
        return;
    // Level -1 lets every message through. Otherwise a message of level -1 counts as 5: with debug
    // level 5 it is written, while one of level 10 is dropped before it can touch the indentation.
    if (debugLevel != -1) {
        if (level == -1)
            level = 5;
        if (level > debugLevel)
            return;
    }
    // An exit line steps back before it is written and an entry line steps in only afterwards, so
    // both stand at the same depth. The floor of 0 matters because the depth is later cast to an
    // unsigned size for the padding.
    if (indent == ExitLine)
        g_indentLevel = std::max(0, g_indentLevel - 1);
    else if (indent == ResetIndent)
        g_indentLevel = 0;

    const std::string folder = traceFolder();
    if (!bkUtilLib::folderHelper().CreateFolder(folder, 0)) {
        // Told once, without waiting: every traced step would otherwise stop the program for a click.
        if (folder != g_unusableFolder) {
            // Remembered by name, so a different folder that fails later gets its own message.
            g_unusableFolder = folder;
            platform::MessageBox::notify("The Debug Files folder could not be created in '" + folder + "'!",
                                         platform::MessageBox::Exclamation);
        }
        return;
    }

    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const double fraction =
        std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(seconds)).count();
    std::tm local{};
    localtime_r(&seconds, &local);

    std::string file = folder;
    if (file.back() != '\\')
        file += '\\';
    file += programFileName() + "." + todayStamp(local) + ".log";

    std::string line = timeOfDay(local, fraction);
    // Debug level -1 passes all messages but is below 10, so its lines carry no memory columns.
    if (bkUtilLib::systemHelper().GetOSVersion().PlatformId == 2 && debugLevel >= 10) {
        std::int64_t workingSet = 0;
        std::int64_t pagefileUsage = 0;
        GetProcessMemory(workingSet, pagefileUsage);
        line += " " + tools.PadToWidth(std::to_string(workingSet), 10, " ");
        line += " " + tools.PadToWidth(std::to_string(pagefileUsage), 10, " ");
    }
    line += std::string(static_cast<std::size_t>(g_indentLevel) * 4, ' ');
    // Callers trace command lines and values they read: a secret among them must not reach the file.
    line += " " + SecretFilter::mask(message);
    tools.AppendToFile(file, true, line);

    if (indent == EntryLine)
        ++g_indentLevel;
}

void InitDebugMode(const bkUtilLib::Application& app, std::string_view commandLine)
{
    auto& tools = bkUtilLib::tools();
    tools.SetApplication(app);
    // A level that is already set stays; only the application record is replaced by a repeated
    // call.
    if (tools.DebugLevel() != 0)
        return;
    // The switch takes precedence over the registry, even when it turns tracing off.
    // "/debug=normal" gives 5; a bare "/DEBUG" or an unknown value leaves 10.
    if (platform::CaseFold::find(commandLine, "/DEBUG") != std::string::npos) {
        const std::string_view trimmed = platform::TextScan::trim(commandLine, platform::TextScan::Spaces);
        const std::string value = upper(GetParameter(upper(trimmed), "/DEBUG", "=", " "));
        std::int32_t level = 10;
        if (value == "NORMAL" || value == "MEDIUM")
            level = 5;
        else if (value == "NONE" || value == "OFF")
            level = 0;
        tools.SetDebugLevel(level);
        return;
    }
    tools.SetDebugLevel(
        bkUtilLib::registryHelper().ReadRegLong(bkUtilLib::HKEY_LOCAL_MACHINE, "SOFTWARE\\Brenmark", "DebugMode", 0));
}

std::string GetParameter(std::string_view source, std::string_view key, std::string_view separator,
                         std::string_view delimiter)
{
    std::string text(source);
    std::string name(key);
    // Putting the delimiter before both text and key makes the key match only at the start of a
    // word. For "/A=1 /DEBUG=NORMAL" the search is for " /DEBUG=", found at 5, so the value starts
    // at 13.
    if (!delimiter.empty()) {
        if (!platform::CaseFold::startsWith(text, delimiter))
            text = std::string(delimiter) + text;
        if (!platform::CaseFold::startsWith(name, delimiter))
            name = std::string(delimiter) + name;
    }
    const std::size_t at = platform::CaseFold::find(text, name + std::string(separator));
    if (at == std::string::npos)
        return {};
    const std::size_t valueStart = at + name.size() + separator.size();
    // A quoted value may contain the delimiter; without a closing quote it runs to the end of the
    // text.
    if (valueStart < text.size() && text[valueStart] == '"') {
        const std::size_t close = text.find('"', valueStart + 1);
        return text.substr(valueStart + 1, close == std::string::npos ? std::string::npos : close - valueStart - 1);
    }
    if (delimiter.empty())
        return text.substr(valueStart);
    const std::size_t end = text.find(delimiter, valueStart);
    return text.substr(valueStart, end == std::string::npos ? std::string::npos : end - valueStart);
}

void GetProcessMemory(std::int64_t& workingSet, std::int64_t& pagefileUsage)
{
    const auto counters = platform::Process::memoryCounters();
    workingSet = static_cast<std::int64_t>(counters.workingSet);
    pagefileUsage = static_cast<std::int64_t>(counters.pagefileUsage);
}

std::int32_t IndentLevel()
{
    return g_indentLevel;
}

// The debug level and a folder already found stay in the bkUtilLib tools and are not cleared here.
void ResetTraceState()
{
    g_indentLevel = 0;
    g_debugPathLookedUp = false;
    g_unusableFolder.clear();
}

} // namespace korvale::foundation::modDebug
