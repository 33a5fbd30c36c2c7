#pragma once

#include <string>

namespace korvale::foundation::bkUtilLib {

/// What the program hands the library about itself (its title, file name and folder).
struct Application {
    std::string Title;   // the program's title, shown on message boxes
    std::string EXEName; // file name without folder or extension
    std::string Path;    // Windows form of the program folder, no trailing backslash
};

} // namespace korvale::foundation::bkUtilLib
