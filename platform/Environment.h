#pragma once

#include <filesystem>
#include <string>

namespace platform {

/// The virtual Windows environment the programs live in: its root folder, special folders and
/// the program's own identity. Path mapping builds on it (WinPath), never the other way round.
class Environment final {
public:
    Environment() = delete;

    /// Root folder of the environment: KORVALE_PREFIX, else ${XDG_DATA_HOME:-$HOME/.local/share}/korvale.
    /// The first call in a process creates the layout (idempotent, safe across processes).
    static std::filesystem::path prefix();

    /// Forgets the cached prefix so the next call reads KORVALE_PREFIX again (tests switch prefixes).
    static void reset();

    /// A Windows special folder by CSIDL number, without trailing backslash; empty when unknown.
    static std::string specialFolder(int csidl);

    /// Host folder that holds the running executable; empty when it cannot be read. Its Windows
    /// form, App.Path, is WinPath::windowsPath of it.
    static std::filesystem::path programFolder();

    /// File name of the running executable without folder or extension.
    static std::string programName();
};

} // namespace platform
