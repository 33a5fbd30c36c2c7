#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The sequencer's shared module: test-type names and the daily log.
namespace modKorvale {

/// The name the main window shows and logs for a test type; "Unknown" outside 0 to 6.
std::string TestTypeName(std::int32_t testType);

/// Appends one stamped line to today's daily log; a bare CR LF adds an empty line.
void WriteToLogFile(std::string_view text);

/// Today's daily log file (Windows path) in the configured log folder.
std::string TodaysLogFile();

} // namespace modKorvale
