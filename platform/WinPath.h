#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace korvale::platform {

/// Maps Windows path text (drive letters, UNC, either separator) to host paths and back.
class WinPath final {
public:
    WinPath() = delete;

    /// Host path for a Windows path. `X:\a` goes through dosdevices/x:, `\\srv\share\a` through
    /// dosdevices/unc, a text starting with '/' is already a host path. Existing components are
    /// matched without regard to case; missing ones keep the caller's spelling.
    static std::filesystem::path hostPath(std::string_view windowsPath);

    /// Windows form of a host path: `X:\...` under a drive's target (longest match), else `Z:\...`.
    static std::string windowsPath(const std::filesystem::path& host);

    /// Host file for a Windows program path: `name.exe` maps to `name` when `name.exe` does not exist.
    static std::filesystem::path executableHostPath(std::string_view windowsPath);
};

} // namespace korvale::platform
