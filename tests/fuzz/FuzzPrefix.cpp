#include "tests/fuzz/FuzzPrefix.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/Environment.h"

namespace fuzzsupport {

namespace {

class PrefixFolder final {
public:
    PrefixFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvale-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary prefix");
        m_path = pattern;
        setenv("KORVALE_PREFIX", m_path.c_str(), 1);
        setenv("KORVALE_DISPLAY_MANAGER_ROOT", (m_path / "host-root").c_str(), 1);
        platform::Environment::reset();
    }
    ~PrefixFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    PrefixFolder(const PrefixFolder&) = delete;
    PrefixFolder& operator=(const PrefixFolder&) = delete;

    std::filesystem::path m_path;
};

} // namespace

const std::filesystem::path& FuzzPrefix::path()
{
    static const PrefixFolder folder;
    return folder.m_path;
}

} // namespace fuzzsupport
