#pragma once

#include <cstdint>

namespace korvale::foundation::bkUtilLib {

/// Filled by Tools::LaunchProcess for the process it started.
struct ProcessInformation {
    std::int32_t ProcessId = 0;
    std::int32_t ThreadId = 0;
};

} // namespace korvale::foundation::bkUtilLib
