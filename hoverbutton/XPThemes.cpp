/*
 * Decides from the operating-system version whether themes are supported. The record is per
 * thread, so FillVersionRecord must run on the same thread before the test without arguments.
 */
#include "hoverbutton/XPThemes.h"

namespace korvale::hoverbutton {

platform::ui::OsVersionInfo& XPThemes::VersionRecord()
{
    thread_local platform::ui::OsVersionInfo record;
    return record;
}

void XPThemes::FillVersionRecord()
{
    platform::ui::OsVersionInfo& record = VersionRecord();
    record.size = platform::ui::OsVersionInfo::recordSize;
    record.fill();
}

bool XPThemes::ThemesSupported()
{
    return ThemesSupported(VersionRecord());
}

bool XPThemes::ThemesSupported(const platform::ui::OsVersionInfo& record)
{
    // Version 6.0 passes on its major number alone; 5.1 passes, 5.0 does not.
    return record.platformId > 1 && (record.majorVersion > 5 || (record.majorVersion == 5 && record.minorVersion >= 1));
}

} // namespace korvale::hoverbutton
