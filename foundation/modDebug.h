#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/utillib/Application.h"

// The levelled debug trace: one file per program and day, indented by procedure nesting.
namespace korvale::foundation::modDebug {

/// Indent codes of DebugLog.
enum Indent : std::int32_t { KeepIndent = 0, EntryLine = 1, ExitLine = 2, ResetIndent = 3 };

/// Writes one trace line when the debug level lets Level through.
void DebugLog(std::string_view message, std::int32_t level, std::int32_t indent);
/// Sets the debug level once from the /DEBUG switch of CommandLine or the registry's DebugMode.
void InitDebugMode(const bkUtilLib::Application& app, std::string_view commandLine);
/// The value of Key in a command-line text (see the switch reader's rules).
std::string GetParameter(std::string_view source, std::string_view key, std::string_view separator,
                         std::string_view delimiter);
/// Working-set size and page-file usage of this process, in bytes.
void GetProcessMemory(std::int64_t& workingSet, std::int64_t& pagefileUsage);

/// The current nesting depth of the trace.
std::int32_t IndentLevel();
/// Forgets the process's trace state (depth, folder look-up, folder failure); for tests that switch environments.
void ResetTraceState();

} // namespace korvale::foundation::modDebug
