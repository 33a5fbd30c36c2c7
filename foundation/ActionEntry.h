#pragma once

#include <string>

namespace korvale::foundation {

/// One action of a sequence as the editors and the main window hold it.
struct ActionEntry {
    std::string Name;        ///< title shown in the status row
    std::string Data;        ///< the program or script to start
    std::string CommandLine; ///< its command-line options; may be empty
    bool WaitFor = false;    ///< the next action starts only once this program has ended
    bool IsPrimary = false;  ///< belongs to the primary sequence
    bool Launched = false;   ///< a launch was attempted in this run
    bool Failed = false;     ///< the launch failed
};

} // namespace korvale::foundation
