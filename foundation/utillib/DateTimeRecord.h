#pragma once

#include <cstdint>

namespace korvale::foundation::bkUtilLib {

/// The platform's date type: days since 1899-12-30 with the time of day as the fraction.
using OleDate = double;

/// A date and time as a day number (0 = 1899-12-30, as OleDate counts) and the seconds of that day.
struct DateTimeRecord {
    std::int32_t Day = 0;
    float Seconds = 0.0f;
};

/// A file time: 100-nanosecond intervals since 1601-01-01 UTC.
struct FileTime {
    std::int64_t Ticks = 0;
};

/// The three times of a file; callers use LastWrite.
struct FileTimes {
    FileTime Creation;
    FileTime LastAccess;
    FileTime LastWrite;
};

} // namespace korvale::foundation::bkUtilLib
