#pragma once

#include <array>
#include <cstdint>

#include "platform/ui/korvale_hosting_export.h"

namespace korvale::platform::ui {

/// The operating system's version record (OSVERSIONINFO): the caller sets the size field to 148
/// before asking for it to be filled.
struct KORVALE_HOSTING_EXPORT OsVersionInfo {
    static constexpr std::uint32_t recordSize = 148;
    static constexpr std::uint32_t platformNt = 2;

    std::uint32_t size = 0;
    std::uint32_t majorVersion = 0;
    std::uint32_t minorVersion = 0;
    std::uint32_t buildNumber = 0;
    std::uint32_t platformId = 0;
    std::array<char, 128> servicePack{};

    /// GetVersionEx: fills the record as the platform reports itself (NT family, 10.0); false and
    /// untouched when the size field is not 148.
    bool fill();
};

} // namespace korvale::platform::ui
