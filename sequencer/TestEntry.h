#pragma once

#include <cstdint>
#include <string>

namespace korvale::sequencer {

/// One configured test of a start-up run and its run flags.
struct TestEntry {
    bool Enabled = false;       ///< ticked in its sequence; never started otherwise
    std::string Name;           ///< the test-type name
    std::int32_t TestType = 0;  ///< 0 to 6; also the index of its status row
    std::string Data;           ///< host, share, folder, drive, seconds or device name
    bool IsPrimary = false;     ///< entries 0-6 are primary, 7-13 alternate
    bool Finished = false;      ///< reported success or its agent ended without a report
    bool Failed = false;        ///< its agent ended without a success report
    std::int32_t ProcessId = 0; ///< the agent started for it; 0 when none was
};

} // namespace korvale::sequencer
