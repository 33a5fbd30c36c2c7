/*
 * Gives a test its own prefix folder for the lifetime of one object, and finds the build and
 * source folders. The constructor makes the folder, points the environment variables at it, and
 * only then resets and lays out the platform environment; the destructor undoes this. The
 * variables belong to the whole process, so two such objects must not overlap.
 */
#include "tests/support/TempPrefix.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/Environment.h"

using namespace korvale;

namespace korvale::testsupport {

TempPrefix::TempPrefix()
{
    // mkdtemp replaces the six X's in place, so it needs a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "korvale-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary prefix");
    m_path = pattern;
    setenv("KORVALE_PREFIX", m_path.c_str(), 1);
    // The display manager's configuration is the test's own too: an empty root has none.
    setenv("KORVALE_DISPLAY_MANAGER_ROOT", (m_path / "host-root").c_str(), 1);
    platform::Environment::reset();
    // Lay out the environment now, as the programs' first call would, so tests can add to it.
    platform::Environment::prefix();
}

TempPrefix::~TempPrefix()
{
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ec);
    unsetenv("KORVALE_PREFIX");
    unsetenv("KORVALE_DISPLAY_MANAGER_ROOT");
    platform::Environment::reset();
}

std::filesystem::path TempPrefix::driveC(const std::filesystem::path& relative) const
{
    return m_path / "drive_c" / relative;
}

std::filesystem::path TempPrefix::settingsFolder() const
{
    return driveC("ProgramData/Brenmark/Korvale v1");
}

std::filesystem::path TempPrefix::settingsFile() const
{
    return settingsFolder() / "Settings.ini";
}

std::filesystem::path TempPrefix::logFolder() const
{
    return settingsFolder() / "Logs";
}

std::filesystem::path binDir()
{
    // A variable set at run time wins over the path compiled in.
    const char* dir = std::getenv("KORVALE_BIN_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::path(KORVALE_TEST_BIN_DIR);
}

std::filesystem::path sourceDir()
{
    const char* dir = std::getenv("KORVALE_SOURCE_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::path(KORVALE_TEST_SOURCE_DIR);
}

} // namespace korvale::testsupport
