/*
 * Reports a fixed version 10.0 with an empty service pack, provided the caller set the size first.
 */
#include "platform/ui/OsVersionInfo.h"

namespace korvale::platform::ui {

bool OsVersionInfo::fill()
{
    if (size != recordSize)
        return false;
    majorVersion = 10;
    minorVersion = 0;
    buildNumber = 0;
    platformId = platformNt;
    servicePack.fill('\0');
    return true;
}

} // namespace korvale::platform::ui
