#pragma once

#include "hoverbutton/bkhoverbtn_export.h"
#include "platform/ui/OsVersionInfo.h"

namespace korvale::hoverbutton {

/// The operating-system version record the theme-support test reads; one per thread.
class BKHOVERBTN_EXPORT XPThemes final {
public:
    XPThemes() = delete;

    /// This thread's version record (empty until filled).
    static platform::ui::OsVersionInfo& VersionRecord();
    /// Sets the record's size field to 148 and fills it from the platform.
    static void FillVersionRecord();
    /// The theme-support test on this thread's record.
    static bool ThemesSupported();
    /// The theme-support test: the NT family at version 5.1 or later.
    static bool ThemesSupported(const platform::ui::OsVersionInfo& record);
};

} // namespace korvale::hoverbutton
