#pragma once

#include <string_view>

// The agent's modules and their entry points, declared once for the modules that define them and
// for the agent that looks them up by name. Everything else in a module stays hidden, so the code
// that two modules each carry never meets.
#define KORVALE_MODULE_ENTRY extern "C" __attribute__((visibility("default")))

/// Number of wave-out (output non-zero) or wave-in devices present now.
KORVALE_MODULE_ENTRY int bkKorvaleTesterWaveDeviceCount(int output);
/// Copies the name of device deviceNumber (from 1) into buffer, cut to size - 1 bytes and ended by
/// a NUL; returns the name's full length.
KORVALE_MODULE_ENTRY int bkKorvaleTesterWaveDeviceName(int output, int deviceNumber, char* buffer, int size);
/// Non-zero when the instance whose connection settings are stored under HKEY_LOCAL_MACHINE\keyPath
/// accepts a login within timeoutSeconds.
KORVALE_MODULE_ENTRY int bkKorvaleTesterTestSqlServerConnection(const char* keyPath, int timeoutSeconds);
/// Shows a modal message box (UTF-8 texts, the design's flags) and returns the button that closed it.
KORVALE_MODULE_ENTRY int bkKorvaleTesterShowMessage(const char* text, int flags, const char* title);

/// An entry point as the agent finds it: its module's file beside the agent and its exported name,
/// typed by its declaration above.
namespace korvale::agent {

template <typename Function>
struct ModuleEntryPoint final {
    std::string_view module;
    const char* name;
};

} // namespace korvale::agent

namespace korvale::agent::ModuleEntryPoints {

/// Wave device names (ALSA).
inline constexpr std::string_view WaveModule = "libbkKorvaleTesterWave.so";
/// SQL Server login check (FreeTDS).
inline constexpr std::string_view SqlModule = "libbkKorvaleTesterSql.so";
/// Message boxes (Qt).
inline constexpr std::string_view UiModule = "libbkKorvaleTesterUi.so";

// clang-format off
#define KORVALE_ENTRY_POINT(module, entry) ModuleEntryPoint<decltype(entry)>{module, #entry}
// clang-format on
inline constexpr auto WaveDeviceCount = KORVALE_ENTRY_POINT(WaveModule, bkKorvaleTesterWaveDeviceCount);
inline constexpr auto WaveDeviceName = KORVALE_ENTRY_POINT(WaveModule, bkKorvaleTesterWaveDeviceName);
inline constexpr auto TestSqlServerConnection = KORVALE_ENTRY_POINT(SqlModule, bkKorvaleTesterTestSqlServerConnection);
inline constexpr auto ShowMessage = KORVALE_ENTRY_POINT(UiModule, bkKorvaleTesterShowMessage);
#undef KORVALE_ENTRY_POINT

} // namespace korvale::agent::ModuleEntryPoints
