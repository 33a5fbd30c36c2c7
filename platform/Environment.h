#pragma once

#include <filesystem>
#include <string>

namespace korvale::platform {

/// The virtual Windows environment the programs live in: its root folder, special folders and
/// the program's own identity. Path mapping builds on it (WinPath), never the other way round.
class Environment final {
public:
    Environment() = delete;

    /// Root folder of the environment: KORVALE_PREFIX, else ${XDG_DATA_HOME:-$HOME/.local/share}/korvale.
    /// It follows those variables: the first call after any of them changed finds the prefix anew
    /// and creates its layout (idempotent, safe across processes).
    static std::filesystem::path prefix();

    /// Forgets the prefix found last, so the next call creates the layout again even when the
    /// variables are unchanged (tests that remove a prefix and use its path again).
    static void reset();

    /// A Windows special folder by CSIDL number, without trailing backslash; empty when unknown.
    static std::string specialFolder(int csidl);

    /// Host folder that holds the running executable; empty when it cannot be read. Its Windows
    /// form, App.Path, is WinPath::windowsPath of it.
    static std::filesystem::path programFolder();

    /// File name of the running executable without folder or extension.
    static std::string programName();
};

} // namespace korvale::platform
