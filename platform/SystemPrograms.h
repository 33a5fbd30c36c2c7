#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvale::platform {

/// The Windows system programs the program starts by name, mapped to host programs.
///
/// | Windows name  | host program (first found on PATH, in this order)                  | else |
/// |---------------|---------------------------------------------------------------------|------|
/// | notepad.exe   | gedit, kate, mousepad, xed, pluma, gnome-text-editor                | xdg-open with the file |
/// | msinfo32.exe  | hardinfo, gnome-system-monitor, plasma-systemmonitor                | none |
///
/// A name matches without regard to case, with or without ".exe" and whatever folder precedes it
/// (`C:\Windows\notepad.exe` maps too). PATH is read at every call so a changed PATH counts.
/// Notepad's arguments are files: they are mapped from Windows to host paths.
class SystemPrograms final {
public:
    SystemPrograms() = delete;

    /// A host program and its arguments, ready for Process::spawn.
    struct Launch {
        std::filesystem::path program;
        std::vector<std::string> args;
    };

    /// The host program standing in for a system program, with the caller's arguments (file
    /// arguments mapped to host paths); nothing when the name is not in the table or no host
    /// equivalent is installed.
    static std::optional<Launch> resolve(std::string_view windowsProgram, const std::vector<std::string>& args = {});

    /// The executable file called name in the absolute folders of PATH (at call time); empty if none.
    static std::filesystem::path findOnPath(std::string_view name);
};

} // namespace korvale::platform
