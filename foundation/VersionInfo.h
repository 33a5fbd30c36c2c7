#pragma once

#include <cstdint>
#include <string>

namespace korvale::foundation {

/// A program's version information, as the build stamps it into each program from one place.
struct VersionInfo {
    std::string ProductName;
    std::string FileDescription;
    std::string LegalCopyright;
    std::int32_t Major = 0;
    std::int32_t Minor = 0;
    std::int32_t Build = 0;    ///< the third of the four numbers
    std::int32_t Revision = 0; ///< the fourth

    /// The version line the About window shows: major, minor and revision ("Version 1.0.17" for 1.0.0.17).
    std::string versionLine() const;
    /// What "--version" prints: the product name and version line, the description and the copyright, a line each.
    std::string describe() const;
    /// The running program's own information; defined in each program by the build.
    static const VersionInfo& program();
};

} // namespace korvale::foundation
