#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvale::foundation::bkUtilLib {

/// The platform's version record.
struct OSVersionInfo {
    std::int32_t PlatformId = 0; // 2 = NT family
    std::int32_t MajorVersion = 0;
    std::int32_t MinorVersion = 0;
    std::int32_t BuildNumber = 0;
};

/// System facts: the log stamp, the platform version and the drive letters.
class SystemHelper final {
public:
    /// The daily log's time stamp for now: sortable, date and time to the second.
    std::string LogStamp(std::string_view format, bool local) const;
    /// The platform: NT family (2), version 10.0.
    OSVersionInfo GetOSVersion() const;
    /// One character per drive letter of that Windows drive type (1..6).
    std::string GetDriveLetters(std::int32_t driveType) const;
};

} // namespace korvale::foundation::bkUtilLib
