#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/utillib/DateTimeRecord.h"

// Small services the main program's windows share.
namespace korvale::foundation::bkGeneral {

/// Copies Text's ANSI codes into Bytes, zero-filling the rest; a longer text is cut.
void StringToByteArray(std::vector<std::uint8_t>& bytes, std::string_view text);
/// True while the process runs (a process that has ended counts as not running).
bool IsProcessRunning(std::int32_t processId);
/// "YYYY-MM-DDThh:mm:ss" of a date record.
std::string DateTimeToIso(const bkUtilLib::DateTimeRecord& when);
/// True when FilePath was written after the date stored under KeyPath (or none is stored).
bool HasUpdateInfoChanged(std::string_view filePath, std::string_view keyPath);
/// Stores FilePath's last-write time (UTC) under KeyPath.
void StoreUpdateInfoDate(std::string_view filePath, std::string_view keyPath);
/// Starts the automatic-logon utility and waits for its end; false when it is not found.
bool LaunchLogonAide2();
/// The shell's "open" verb on FileName; with Wait, returns once the started program has ended.
bool ShellExecuteOpen(std::string_view fileName, std::int32_t showCmd, bool wait);
/// Whether this is a 32-bit process on a 64-bit system (never, here).
bool IsWow64();

/// Installs the hourglass switch the GUI program provides (true: busy).
void SetBusyCursorHook(std::function<void(bool)> hook);

} // namespace korvale::foundation::bkGeneral
