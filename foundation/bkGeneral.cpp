/*
 * Gathers helpers for the busy pointer, dates, the update file and starting programs.
 * StoreUpdateInfoDate saves a file's time as UTC text and HasUpdateInfoChanged later compares the
 * file with it, so the two must agree on value name, time zone and whole seconds. LaunchLogonAide2
 * starts its program through ShellExecuteOpen, which switches the pointer through the hook given
 * to SetBusyCursorHook and runs the shared wait pump.
 */
#include "foundation/bkGeneral.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include <langinfo.h>

#include "foundation/modDebug.h"
#include "foundation/modReg2Ini.h"
#include "foundation/utillib/bkUtilLib.h"
#include "platform/AnsiCodec.h"
#include "platform/Process.h"
#include "platform/Shell.h"

namespace korvale::foundation::bkGeneral {

namespace {

constexpr int CsidlCommonFiles = 43;
constexpr const char* UpdateValueName = "UpdateInformationFileDateUTC";

// One hook for the whole process, created on first use and empty until SetBusyCursorHook is
// called.
std::function<void(bool)>& busyCursorHook()
{
    static std::function<void(bool)> hook;
    return hook;
}

// Does nothing without a hook, so programs without a window can use the functions below.
void setBusy(bool busy)
{
    if (const auto& hook = busyCursorHook())
        hook(busy);
}

// Both callers treat the result as local time: one compares it with a local date, the other
// converts it to UTC.
bkUtilLib::OleDate fileTimeLocal(std::string_view filePath)
{
    const auto& helper = bkUtilLib::dateTimeHelper();
    return helper.FileTimeToDate(bkUtilLib::folderHelper().GetFileTimes(filePath).LastWrite);
}

// Counts days from 30 December 1899, with the time of day as a fraction: 1 January 1900, 18:00
// gives 2.75. A tm counts years from 1900 and months from 0, hence the corrections.
bkUtilLib::OleDate oleDateOf(const std::tm& tm)
{
    using namespace std::chrono;
    const year_month_day ymd(year(tm.tm_year + 1900), month(static_cast<unsigned>(tm.tm_mon + 1)),
                             day(static_cast<unsigned>(tm.tm_mday)));
    const auto days = (sys_days(ymd) - sys_days(year(1899) / December / 30)).count();
    return static_cast<double>(days) + (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) / 86400.0;
}

// The system's own date rules: the locale's date-and-time and date forms, four-digit years too.
bool parseSystemDate(const std::string& text, bkUtilLib::OleDate& date)
{
    std::string dateFormat = nl_langinfo(D_FMT);
    std::string fourDigit = dateFormat;
    if (const auto at = fourDigit.find("%y"); at != std::string::npos)
        fourDigit.replace(at, 2, "%Y");
    const std::string formats[] = {nl_langinfo(D_T_FMT),
                                   fourDigit + " %H:%M:%S",
                                   dateFormat + " %H:%M:%S",
                                   fourDigit + " %H:%M",
                                   fourDigit,
                                   dateFormat};
    for (const auto& format : formats) {
        // A fresh tm for each format, because a failed attempt may already have filled some
        // fields.
        std::tm tm{};
        const char* end = strptime(text.c_str(), format.c_str(), &tm);
        // The whole text must match. The year check refuses a two-digit year read by %Y: "24"
        // would be the year 24, a negative tm_year, and the loop goes on to the locale's own form.
        if (end && *end == '\0' && tm.tm_year > 0) {
            date = oleDateOf(tm);
            return true;
        }
    }
    return false;
}

} // namespace

void SetBusyCursorHook(std::function<void(bool)> hook)
{
    busyCursorHook() = std::move(hook);
}

// The caller's size of bytes is kept: longer text is cut and shorter text is filled up with zeros,
// so four bytes and "AB" give 'A', 'B', 0, 0. Text that fills the array leaves no closing zero.
void StringToByteArray(std::vector<std::uint8_t>& bytes, std::string_view text)
{
    const std::string ansi = platform::AnsiCodec::toAnsi(text);
    for (std::size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = k < ansi.size() ? static_cast<std::uint8_t>(ansi[k]) : 0;
}

bool IsProcessRunning(std::int32_t processId)
{
    return platform::Process::isRunning(processId);
}

std::string DateTimeToIso(const bkUtilLib::DateTimeRecord& when)
{
    using namespace std::chrono;
    // Day counts from the same 30 December 1899 as oleDateOf, so day 2 is 1900-01-01.
    const year_month_day ymd(sys_days(year(1899) / December / 30) + days(when.Day));
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return std::string(date) + "T" + bkUtilLib::dateTimeHelper().FormatTimeOfDay(when.Seconds, 2);
}

// True only when the file is newer than the stored date or no date is stored yet. A missing file
// and one older than the stored date both give false.
bool HasUpdateInfoChanged(std::string_view filePath, std::string_view keyPath)
{
    if (!bkUtilLib::folderHelper().FileExists(filePath))
        return false;
    const auto fileTime = fileTimeLocal(filePath);
    const std::string stored = modReg2Ini::GetString(bkUtilLib::HKEY_CURRENT_USER, keyPath, UpdateValueName, "");
    if (stored.empty())
        return true;

    const auto& helper = bkUtilLib::dateTimeHelper();
    bkUtilLib::OleDate storedTime = 0;
    // Text in the system's form is taken as local time already; the ISO text that
    // StoreUpdateInfoDate writes is UTC and has to be converted before the comparison.
    if (!parseSystemDate(stored, storedTime))
        storedTime = helper.UtcToLocal(helper.RecordToDate(helper.ParseIsoDateTime(stored)));
    // Both sides are whole seconds; the margin only absorbs floating-point noise.
    return fileTime - storedTime > 0.5 / 86400;
}

// A missing file leaves the stored date as it was.
void StoreUpdateInfoDate(std::string_view filePath, std::string_view keyPath)
{
    if (!bkUtilLib::folderHelper().FileExists(filePath))
        return;
    const auto& helper = bkUtilLib::dateTimeHelper();
    const auto utc = helper.LocalToUtc(fileTimeLocal(filePath));
    auto record = helper.DateToRecord(utc);
    // The day fraction can leave seconds such as 3599.9998; rounding makes them 3600, the whole
    // second the comparison counts on.
    record.Seconds = static_cast<float>(std::lround(record.Seconds));
    modReg2Ini::SetString(bkUtilLib::HKEY_CURRENT_USER, keyPath, UpdateValueName, DateTimeToIso(record), "");
}

// Looks in the folder given in the settings, or in the shared default folder when that is empty.
// True only when the program was found and ShellExecuteOpen reported success.
bool LaunchLogonAide2()
{
    modDebug::DebugLog("Start bkGeneral:LaunchLogonAide2", 10, modDebug::EntryLine);
    std::string folder = modReg2Ini::GetString(bkUtilLib::HKEY_LOCAL_MACHINE, "SOFTWARE\\Brenmark\\Utils\\LogonAide v2",
                                               "AppLocation", "");
    modDebug::DebugLog("Read Override from Registry? :" + folder, 10, modDebug::KeepIndent);
    if (folder.empty()) {
        folder = bkUtilLib::folderHelper().GetSpecialFolder(CsidlCommonFiles) + "\\Brenmark Shared\\LogonAide";
        modDebug::DebugLog("No Reg Override so Checking folder location", 10, modDebug::KeepIndent);
    }
    const std::string program = folder + "\\LogonAide2.exe";
    modDebug::DebugLog("Looking for " + program, 10, modDebug::KeepIndent);
    bool started = false;
    if (bkUtilLib::folderHelper().FileExists(program)) {
        modDebug::DebugLog("Calling ShellExecuteOpen", 10, modDebug::KeepIndent);
        // Asks to wait, so the wait pump may run before this returns; the 1 has no effect, as
        // ShellExecuteOpen ignores its second argument.
        started = ShellExecuteOpen(program, 1, true);
    } else {
        modDebug::DebugLog("Exit bkGeneral:LaunchLogonAide2 - Couldn't find LogonAide.exe", 10, modDebug::ExitLine);
    }
    modDebug::DebugLog("Finish bkGeneral:LaunchLogonAide2", 10, modDebug::ExitLine);
    return started;
}

bool ShellExecuteOpen(std::string_view fileName, std::int32_t /*showCmd*/, bool wait)
{
    setBusy(true);
    bool busy = true;
    const auto& pump = bkUtilLib::tools().waitPump();
    // The hourglass covers the start only; the wait itself keeps the normal pointer.
    const auto waitPump = [&] {
        // Only the first call restores the pointer; later calls just run the pump.
        if (busy) {
            setBusy(false);
            busy = false;
        }
        // The pump may be empty, so it is tested before it is called.
        if (pump)
            pump();
    };
    bool ok = false;
    // An exception counts as a failed start and must not leave here, or the pointer would stay
    // busy.
    try {
        ok = platform::Shell::open(fileName, wait, waitPump);
    } catch (...) {
        ok = false;
    }
    // Still busy when waitPump was never called, for example when the start failed at once.
    if (busy)
        setBusy(false);
    return ok;
}

// A fixed answer that asks the system nothing.
bool IsWow64()
{
    return false;
}

} // namespace korvale::foundation::bkGeneral
