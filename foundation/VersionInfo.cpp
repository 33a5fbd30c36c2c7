/*
 * Formats a program's version information as text, with describe building on versionLine and
 * ending each line with a newline.
 */
#include "foundation/VersionInfo.h"

namespace korvale::foundation {

std::string VersionInfo::versionLine() const
{
    return "Version " + std::to_string(Major) + "." + std::to_string(Minor) + "." + std::to_string(Revision);
}

std::string VersionInfo::describe() const
{
    return ProductName + " " + versionLine() + "\n" + FileDescription + "\n" + LegalCopyright + "\n";
}

} // namespace korvale::foundation
