/*
 * Converts between day-number dates, day-and-seconds records, file times, ISO text, and local and
 * UTC time. A date counts days from 1899-12-30, with the time of day as its fraction. Zone
 * conversions split the date into a CivilTime, turn that into a std::tm and let the C library
 * apply the process's time zone, so they work in whole seconds.
 */
#include "foundation/utillib/DateTimeHelper.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace korvale::foundation::bkUtilLib {

namespace {

using namespace std::chrono;

constexpr double SecondsPerDay = 86400.0;
// Seconds between 1601-01-01 (file times) and 1970-01-01 (time_t).
constexpr std::int64_t FileTimeEpochOffset = 11644473600LL;

sys_days oleEpoch()
{
    // Day 0 of the date count; 1970-01-01 is day 25569.
    return sys_days(year(1899) / December / 30);
}

// A date split into its calendar day and the whole seconds of that day (rounded to the nearest second).
struct CivilTime {
    year_month_day ymd;
    std::int64_t secondOfDay = 0;
};

CivilTime toCivil(OleDate date)
{
    double day = std::floor(date);
    auto seconds = static_cast<std::int64_t>(std::llround((date - day) * SecondsPerDay));
    // Rounding can reach a full day: 1.999999 gives 86399.91 seconds, rounded to 86400, which
    // becomes second 0 of day 2. Without the carry the hour would be 24.
    if (seconds >= static_cast<std::int64_t>(SecondsPerDay)) {
        seconds -= static_cast<std::int64_t>(SecondsPerDay);
        day += 1;
    }
    return {year_month_day(oleEpoch() + days(static_cast<std::int64_t>(day))), seconds};
}

OleDate fromCivil(const year_month_day& ymd, double secondOfDay)
{
    // Noon on 1900-01-01 is 2 days plus 43200 / 86400, so 2.5.
    return static_cast<double>((sys_days(ymd) - oleEpoch()).count()) + secondOfDay / SecondsPerDay;
}

OleDate fromTm(const std::tm& tm)
{
    const year_month_day ymd(year(tm.tm_year + 1900), month(static_cast<unsigned>(tm.tm_mon + 1)),
                             day(static_cast<unsigned>(tm.tm_mday)));
    return fromCivil(ymd, tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec);
}

std::tm toTm(const CivilTime& civil)
{
    std::tm tm{};
    tm.tm_year = static_cast<int>(civil.ymd.year()) - 1900;
    tm.tm_mon = static_cast<int>(static_cast<unsigned>(civil.ymd.month())) - 1;
    tm.tm_mday = static_cast<int>(static_cast<unsigned>(civil.ymd.day()));
    tm.tm_hour = static_cast<int>(civil.secondOfDay / 3600);
    tm.tm_min = static_cast<int>(civil.secondOfDay / 60 % 60);
    tm.tm_sec = static_cast<int>(civil.secondOfDay % 60);
    // Lets mktime decide whether daylight saving time applies on that date.
    tm.tm_isdst = -1;
    return tm;
}

OleDate localDateOf(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    return fromTm(tm);
}

} // namespace

OleDate DateTimeHelper::CurrentDateTime(std::int32_t /*reserved*/) const
{
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const auto fraction = duration<double>(now - system_clock::from_time_t(t)).count();
    // The std::tm holds whole seconds only, so the fraction of the same clock reading is added
    // back.
    return localDateOf(t) + fraction / SecondsPerDay;
}

DateTimeRecord DateTimeHelper::DateToRecord(OleDate date) const
{
    // Rounding down keeps Seconds from going negative for dates before day 0. Stored as float,
    // late times of day are exact to about 0.008 seconds.
    const double day = std::floor(date);
    DateTimeRecord record;
    record.Day = static_cast<std::int32_t>(day);
    record.Seconds = static_cast<float>((date - day) * SecondsPerDay);
    return record;
}

OleDate DateTimeHelper::RecordToDate(const DateTimeRecord& record) const
{
    return record.Day + static_cast<double>(record.Seconds) / SecondsPerDay;
}

std::string DateTimeHelper::FormatTimeOfDay(double seconds, std::int32_t style) const
{
    // The small addition makes up for float and division error: 59.9995 prints as 00:01:00 instead
    // of 00:00:59.
    auto whole = static_cast<std::int64_t>(std::floor(seconds + 1e-3));
    // Wraps into one day, negative values included: -1 becomes 86399 (23:59:59) and 90000 becomes
    // 3600 (01:00:00).
    whole = ((whole % 86400) + 86400) % 86400;
    char text[16];
    if (style == 4)
        std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(whole / 3600),
                      static_cast<int>(whole / 60 % 60));
    else
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(whole / 3600),
                      static_cast<int>(whole / 60 % 60), static_cast<int>(whole % 60));
    return text;
}

OleDate DateTimeHelper::UtcToLocal(OleDate utc) const
{
    std::tm tm = toTm(toCivil(utc));
    // timegm reads the fields as UTC, whereas LocalToUtc uses mktime to read them as local time.
    return localDateOf(timegm(&tm));
}

OleDate DateTimeHelper::LocalToUtc(OleDate local) const
{
    std::tm tm = toTm(toCivil(local));
    const std::time_t t = std::mktime(&tm);
    std::tm utc{};
    gmtime_r(&t, &utc);
    return fromTm(utc);
}

// Ticks are 100-nanosecond units, so 116444736000000000 gives 0, the start of 1970, before the
// shift to local time.
OleDate DateTimeHelper::FileTimeToDate(const FileTime& fileTime) const
{
    // Whole seconds only: the stored update date is kept to the second and must compare equal.
    const std::time_t t = static_cast<std::time_t>(fileTime.Ticks / 10000000 - FileTimeEpochOffset);
    return localDateOf(t);
}

DateTimeRecord DateTimeHelper::ParseIsoDateTime(std::string_view text) const
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    const std::string copy(text);
    DateTimeRecord record;
    // The three date fields are enough; missing time fields stay 0, so "2024-03-05" means midnight
    // and "2024-03-05T14:30" gives 52200 seconds.
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &y, &mo, &d, &h, &mi, &s) < 3)
        return record;
    const year_month_day ymd(year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d)));
    // Impossible dates such as 2023-02-30 give the default record, the same result as unreadable
    // text.
    if (!ymd.ok() || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
        return record;
    record.Day = static_cast<std::int32_t>((sys_days(ymd) - oleEpoch()).count());
    record.Seconds = static_cast<float>(h * 3600 + mi * 60 + s);
    return record;
}

} // namespace korvale::foundation::bkUtilLib
