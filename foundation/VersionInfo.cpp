#include "foundation/VersionInfo.h"

namespace korvale::foundation {

std::string VersionInfo::text() const
{
    return std::to_string(Major) + "." + std::to_string(Minor) + "." + std::to_string(Build) + "."
           + std::to_string(Revision);
}

std::string VersionInfo::describe() const
{
    return ProductName + " " + text() + "\n" + FileDescription + "\n" + LegalCopyright + "\n";
}

} // namespace korvale::foundation
