#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace korvale::testsupport {

/// A small executable script that appends the arguments of every call to "<itself>.log",
/// then sleeps and exits as asked: a stand-in for host programs started by name.
class RecordingProgram final {
public:
    RecordingProgram(const std::filesystem::path& path, int exitCode = 0, double sleepSeconds = 0);

    /// Where the script is.
    const std::filesystem::path& path() const { return m_path; }
    /// The arguments of each call so far, oldest first.
    std::vector<std::vector<std::string>> calls() const;
    /// Waits until at least count calls are recorded; false when the time runs out first.
    bool waitForCalls(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    std::filesystem::path m_path;
};

} // namespace korvale::testsupport
