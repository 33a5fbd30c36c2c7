#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korvale::testsupport {

/// An ALSA configuration of the tests' own, made the process's configuration through
/// ALSA_CONFIG_PATH (programs the test starts inherit it). ALSA_CONFIG_PATH replaces the system's
/// configuration as a whole, so the device hints are exactly the devices defined here; with
/// $XDG_CONFIG_HOME/alsa/asoundrc (which alsa-lib 1.2.8's stock configuration also loads) the
/// hints of the installed plug-ins (null, pulse, jack, ...) would come first.
class AlsaTestConfig final {
public:
    /// "default" ("Test Default", no direction), test_out ("Test Output Device", output) and
    /// test_in ("Test Input Device", input), in this order.
    static constexpr std::string_view StandardDevices =
        "pcm.null { type null }\n"
        "pcm.!default { type null hint { show on description \"Test Default\" } }\n"
        "pcm.test_out { type null hint { show on description \"Test Output Device|IOIDOutput\" } }\n"
        "pcm.test_in { type asym capture.pcm \"null\" hint { show on description \"Test Input Device|IOIDInput\" } }\n";

    /// Writes the configuration to a temporary file and sets ALSA_CONFIG_PATH to it.
    explicit AlsaTestConfig(std::string_view configuration = StandardDevices);
    /// Restores the previous ALSA_CONFIG_PATH and removes the file.
    ~AlsaTestConfig();
    AlsaTestConfig(const AlsaTestConfig&) = delete;
    AlsaTestConfig& operator=(const AlsaTestConfig&) = delete;

    /// Replaces the configuration (devices appearing or going while a program runs).
    void rewrite(std::string_view configuration);
    /// The configuration file.
    const std::filesystem::path& path() const { return m_file; }

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_file;
    std::optional<std::string> m_previous;
};

} // namespace korvale::testsupport
