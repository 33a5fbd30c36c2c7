/*
 * The constructor writes a shell script that appends its arguments to a log, one per line,
 * followed by a marker line. calls() cuts the log at the markers and waitForCalls() polls it, so
 * the log is all that script and object share.
 */
#include "tests/platform/RecordingProgram.h"

#include <fstream>
#include <stdexcept>
#include <thread>

namespace korvale::testsupport {

namespace {

// An argument equal to this line, or one containing a line break, would be split wrongly by
// calls().
constexpr const char* kEndOfCall = "--end-of-call--";

} // namespace

RecordingProgram::RecordingProgram(const std::filesystem::path& path, int exitCode, double sleepSeconds)
    : m_path(path)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream script(path, std::ios::trunc);
    script << "#!/bin/sh\n"
           << "for arg in \"$@\"; do printf '%s\\n' \"$arg\"; done >> \"$0.log\"\n"
           << "printf '%s\\n' '" << kEndOfCall << "' >> \"$0.log\"\n";
    if (sleepSeconds > 0)
        script << "/bin/sleep " << sleepSeconds << "\n";
    script << "exit " << exitCode << "\n";
    // Closing flushes the text, so the check below also sees errors that appear only then.
    script.close();
    if (!script)
        throw std::runtime_error("cannot write " + path.string());
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

std::vector<std::vector<std::string>> RecordingProgram::calls() const
{
    std::vector<std::vector<std::string>> result;
    std::ifstream log(m_path.string() + ".log");
    std::vector<std::string> current;
    for (std::string line; std::getline(log, line);) {
        // Lines after the last marker belong to a call still being written and are left out.
        if (line == kEndOfCall) {
            result.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(line);
        }
    }
    return result;
}

bool RecordingProgram::waitForCalls(std::size_t count, std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (calls().size() < count) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace korvale::testsupport
