#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/utillib/DateTimeRecord.h"

namespace korvale::foundation::bkUtilLib {

/// Dates and times in the platform's date type (OleDate), local unless a member says UTC.
class DateTimeHelper final {
public:
    /// The present local date and time.
    OleDate CurrentDateTime(std::int32_t reserved) const;
    /// Splits a date into day number and seconds of the day.
    DateTimeRecord DateToRecord(OleDate date) const;
    /// Joins a record into a date.
    OleDate RecordToDate(const DateTimeRecord& record) const;
    /// Seconds of the day as text: style 2 "hh:mm:ss" (24-hour); style 4 "hh:mm" (starts with the hour).
    std::string FormatTimeOfDay(double seconds, std::int32_t style) const;
    /// A UTC date as local time.
    OleDate UtcToLocal(OleDate utc) const;
    /// A local date as UTC.
    OleDate LocalToUtc(OleDate local) const;
    /// A file time as a local date.
    OleDate FileTimeToDate(const FileTime& fileTime) const;
    /// Reads "YYYY-MM-DDThh:mm:ss" (DateTimeToIso's text); a zero record when it cannot.
    DateTimeRecord ParseIsoDateTime(std::string_view text) const;
};

} // namespace korvale::foundation::bkUtilLib
