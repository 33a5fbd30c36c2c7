#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/utillib/Application.h"
#include "foundation/utillib/ProcessInformation.h"

namespace korvale::foundation::bkUtilLib {

/// General services of the utility library: debug settings, file appends, text helpers and processes.
class Tools final {
public:
    /// Called repeatedly while LaunchProcess waits, so a GUI caller can keep its window responsive.
    using WaitPump = std::function<void()>;

    /// Process-wide debug level: 0 none, -1 everything, N levels up to N.
    std::int32_t DebugLevel() const { return m_debugLevel; }
    void SetDebugLevel(std::int32_t level) { m_debugLevel = level; }
    /// Process-wide debug folder (ends with a backslash once set; empty until then).
    const std::string& DebugPath() const { return m_debugPath; }
    void SetDebugPath(std::string path) { m_debugPath = std::move(path); }

    /// Appends Text (and a line break when AppendNewLine) to File as one whole write; creates the file.
    bool AppendToFile(std::string_view file, bool appendNewLine, std::string_view text) const;
    /// Records the program's identity (title, file name, folder); its title heads message boxes.
    void SetApplication(const Application& app);
    const Application& application() const { return m_application; }
    /// Mode 1 lets digits and backspace through; 0 drops the key.
    std::int32_t FilterKey(std::int32_t keyAscii, std::int32_t mode) const;
    /// Text filled on the left with Char up to Width characters (never cut).
    std::string PadLeft(std::string_view text, std::int32_t width, std::string_view fill) const;
    /// Text brought to Width characters: filled on the right with Char, never cut.
    std::string PadToWidth(std::string_view text, std::int32_t width, std::string_view fill) const;
    /// The larger of Value and Floor.
    std::int32_t AtLeast(std::int32_t value, std::int32_t floor) const;
    /// Value limited to Min..Max.
    std::int32_t Clamp(std::int32_t value, std::int32_t min, std::int32_t max) const;
    /// Text of Source from Start (1-based) up to Delimiter or the end; FoundAt gets the delimiter's
    /// 1-based position (0 when not found). IgnoreCase compares the delimiter without regard to case;
    /// TrimResult removes blanks around the result.
    std::string ExtractUntil(std::string_view source, std::int32_t start, std::string_view delimiter,
                             std::int32_t& foundAt, bool ignoreCase, bool trimResult) const;
    /// Starts Path with the Windows command-line text CommandLine (split by the Windows rules, never
    /// through a shell). Returns 0 on failure; with Wait it returns when the program has ended.
    std::int32_t LaunchProcess(std::string_view path, std::string_view commandLine, std::int32_t priority, bool wait,
                               std::int32_t reserved, bool flag, ProcessInformation& info,
                               std::int32_t pollMilliseconds) const;
    /// Sets the pump LaunchProcess calls while it waits (empty: none).
    void SetWaitPump(WaitPump pump) { m_waitPump = std::move(pump); }
    /// The pump LaunchProcess calls while it waits.
    const WaitPump& waitPump() const { return m_waitPump; }
    /// Text before the first NUL of Buffer.
    std::string BufferToText(std::string_view buffer) const;
    /// Appends Key, Separator and Value to CommandLine (after Delimiter when not empty), quoting a
    /// value that holds a blank so that GetParameter reads it back.
    std::string AddParameter(std::string_view commandLine, std::string_view key, std::string_view value,
                             std::string_view separator, bool alwaysQuote, std::string_view delimiter) const;
    /// Id of a running process started from Folder\ExeName, or 0.
    std::int32_t FindProcessByExe(std::string_view folder, std::string_view exeName, std::int32_t reserved) const;

private:
    std::int32_t m_debugLevel = 0;
    std::string m_debugPath;
    Application m_application;
    WaitPump m_waitPump;
};

} // namespace korvale::foundation::bkUtilLib
