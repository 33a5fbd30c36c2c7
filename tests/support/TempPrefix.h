#pragma once

#include <filesystem>

namespace korvale::testsupport {

/// A fresh KORVALE_PREFIX for one test: created empty, set in the environment, removed afterwards.
class TempPrefix final {
public:
    TempPrefix();
    ~TempPrefix();
    TempPrefix(const TempPrefix&) = delete;
    TempPrefix& operator=(const TempPrefix&) = delete;

    /// The prefix folder.
    const std::filesystem::path& path() const { return m_path; }
    /// A host path inside the prefix's drive C: (relative text like "ProgramData/x").
    std::filesystem::path driveC(const std::filesystem::path& relative = {}) const;
    /// Korvale's own data folder, C:\ProgramData\Brenmark\Korvale v1.
    std::filesystem::path settingsFolder() const;
    /// Korvale's Settings.ini in that folder.
    std::filesystem::path settingsFile() const;
    /// The daily logs' default folder (Logs in that folder).
    std::filesystem::path logFolder() const;

private:
    std::filesystem::path m_path;
};

/// The build's bin folder (where the programs and the library are).
std::filesystem::path binDir();
/// The source tree's root.
std::filesystem::path sourceDir();

} // namespace korvale::testsupport
