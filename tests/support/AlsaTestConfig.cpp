/*
 * Gives ALSA a configuration file in a fresh temporary folder for the object's lifetime,
 * remembering the old ALSA_CONFIG_PATH first and putting it back at the end.
 */
#include "tests/support/AlsaTestConfig.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace korvale::testsupport {

AlsaTestConfig::AlsaTestConfig(std::string_view configuration)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "korvale-alsa-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a folder for the ALSA configuration");
    m_folder = pattern;
    m_file = m_folder / "asound.conf";
    if (const char* previous = std::getenv("ALSA_CONFIG_PATH"))
        m_previous = previous;
    rewrite(configuration);
    setenv("ALSA_CONFIG_PATH", m_file.c_str(), 1);
}

AlsaTestConfig::~AlsaTestConfig()
{
    // A variable that was unset before is unset again, not left as an empty string.
    if (m_previous)
        setenv("ALSA_CONFIG_PATH", m_previous->c_str(), 1);
    else
        unsetenv("ALSA_CONFIG_PATH");
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
}

void AlsaTestConfig::rewrite(std::string_view configuration)
{
    // Written beside and renamed, so a reader never sees half a file.
    const std::filesystem::path temporary = m_folder / "asound.conf.new";
    {
        // The block closes the stream, flushing it, before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << configuration;
        if (!out)
            throw std::runtime_error("cannot write the ALSA configuration");
    }
    std::filesystem::rename(temporary, m_file);
}

} // namespace korvale::testsupport
