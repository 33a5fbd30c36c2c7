/*
 * Names test types from TestKindList and appends masked lines to the daily log. The one-argument
 * WriteToLogFile asks TodaysLogFile for the path and hands over to the other overload, which also
 * echoes the text to the debug trace at level 10.
 */
#include "foundation/modKorvale.h"

#include <array>
#include <ctime>
#include <memory>

#include "foundation/CSettings.h"
#include "foundation/SecretFilter.h"
#include "foundation/modDebug.h"
#include "foundation/utillib/bkUtilLib.h"

namespace korvale::foundation::modKorvale {

namespace {

const CSettings& logSettings()
{
    static const auto settings = std::make_unique<CSettings>();
    return *settings;
}

} // namespace

std::string TestTypeName(std::int32_t testType)
{
    for (const TestKindEntry& entry : TestKindList)
        if (static_cast<std::int32_t>(entry.kind) == testType)
            return entry.name;
    return "Unknown";
}

std::string TodaysLogFile()
{
    // The date is read on each call, so a line written after midnight goes to the new day's file.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[16];
    std::strftime(date, sizeof date, "%Y%m%d", &local);
    return logSettings().LogLocation() + "\\" + date + ".log";
}

void WriteToLogFile(std::string_view text)
{
    WriteToLogFile(text, TodaysLogFile());
}

void WriteToLogFile(std::string_view text, const std::string& file)
{
    // Log lines carry test data and action command lines, which may hold a password: mask it.
    const std::string safe = SecretFilter::mask(text);
    modDebug::DebugLog("WriteToLogFile " + safe, 10, modDebug::KeepIndent);
    auto& tools = bkUtilLib::tools();
    // Only a text that is exactly CR LF goes out without a stamp.
    if (safe == "\r\n")
        tools.AppendToFile(file, false, safe);
    else
        tools.AppendToFile(file, true, bkUtilLib::systemHelper().LogStamp("", true) + "\t" + safe);
}

} // namespace korvale::foundation::modKorvale
