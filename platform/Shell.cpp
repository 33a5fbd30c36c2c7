#include "platform/Shell.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/CaseFold.h"
#include "platform/Process.h"
#include "platform/SystemPrograms.h"
#include "platform/WinPath.h"

namespace korvale::platform {

namespace {

bool isAddress(std::string_view target)
{
    static constexpr std::array<std::string_view, 3> kSchemes{"http://", "https://", "mailto:"};
    return std::any_of(kSchemes.begin(), kSchemes.end(),
                       [target](std::string_view scheme) { return CaseFold::startsWith(target, scheme); });
}

// A file posix_spawn can run: executable by us and a binary or a script with its interpreter line,
// so a document that merely carries the x bit (FAT, NTFS mounts) is opened, not run.
bool isProgram(const std::filesystem::path& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0)
        return false;
    std::ifstream file(path, std::ios::binary);
    char magic[4] = {};
    file.read(magic, sizeof magic);
    const std::string_view head(magic, static_cast<std::size_t>(file.gcount()));
    return head.starts_with("\x7f"
                            "ELF")
           || head.starts_with("#!");
}

int startWithDesktop(const std::string& target, const SpawnOptions& options)
{
    const std::filesystem::path opener = SystemPrograms::findOnPath("xdg-open");
    if (opener.empty())
        return 0;
    return Process::spawn(opener, {target}, options);
}

} // namespace

bool Shell::open(std::string_view target, bool wait, const std::function<void()>& pump)
{
    const int pid = start(target);
    if (pid == 0)
        return false;
    if (wait)
        Process::waitForExit(pid, pump);
    return true;
}

int Shell::start(std::string_view target, const SpawnOptions& options)
{
    if (target.empty())
        return 0;
    if (isAddress(target))
        return startWithDesktop(std::string(target), options);

    const std::filesystem::path program = WinPath::executableHostPath(target);
    if (isProgram(program))
        return Process::spawn(program, {}, options);

    if (auto system = SystemPrograms::resolve(target))
        return Process::spawn(system->program, system->args, options);

    // A missing file fails here, as the shell does; absolute, so a name starting with '-' is no option.
    std::error_code error;
    const std::filesystem::path document = std::filesystem::absolute(WinPath::hostPath(target), error);
    if (error || !std::filesystem::exists(document, error))
        return 0;
    return startWithDesktop(document.string(), options);
}

} // namespace korvale::platform
