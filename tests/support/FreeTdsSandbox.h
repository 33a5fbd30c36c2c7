#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvale::testsupport {

/// Keeps FreeTDS away from the configuration of whoever runs the tests: HOME and FREETDSCONF point
/// into a temporary folder holding an empty freetds.conf, the TDS* variables are unset, and
/// Kerberos has neither a ticket nor a realm (integrated logins fail without leaving the machine).
/// Programs the test starts inherit the same environment. Restores everything on destruction.
class FreeTdsSandbox final {
public:
    FreeTdsSandbox();
    ~FreeTdsSandbox();
    FreeTdsSandbox(const FreeTdsSandbox&) = delete;
    FreeTdsSandbox& operator=(const FreeTdsSandbox&) = delete;

    /// The temporary folder that stands in for HOME.
    const std::filesystem::path& home() const { return m_home; }

private:
    void set(const std::string& name, const std::optional<std::string>& value);

    std::filesystem::path m_home;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

} // namespace korvale::testsupport
