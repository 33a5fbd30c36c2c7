#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvale::agenttest {

/// A private X display for tests that drive a GUI in another process: Xvfb on the first free
/// display number (it picks one itself), without TCP, ended with the object.
class XvfbDisplay final {
public:
    XvfbDisplay();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    /// False when Xvfb is missing or did not start; failure() says why.
    bool available() const { return !m_name.empty(); }
    const std::string& failure() const { return m_failure; }
    /// The display's name, such as ":3".
    const std::string& name() const { return m_name; }

    /// Runs a program found on PATH with DISPLAY set to this display; its standard output when it
    /// ends with status 0, else nothing.
    std::optional<std::string> run(const std::vector<std::string>& arguments) const;

    /// A program's file on PATH.
    static std::optional<std::filesystem::path> findProgram(std::string_view name);

private:
    int m_pid = -1;
    std::string m_name;
    std::string m_failure;
};

} // namespace korvale::agenttest
