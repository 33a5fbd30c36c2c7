// A stand-in for Korvale (or for a shell) that starts one program and then waits until it is killed.
// Usage: agent-parent <pid file> link|hand <program> [arguments...]
// "link" starts the program as Korvale starts its agents, "hand" as a shell would; the started
// program's id is written to the pid file once it runs.
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "platform/ParentLink.h"
#include "platform/Process.h"

using namespace korvale;

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    const std::filesystem::path pidFile = argv[1];
    platform::SpawnOptions options;
    if (std::string_view(argv[2]) == "link")
        options.environment.push_back(platform::ParentLink::environmentEntry());
    const std::vector<std::string> arguments(argv + 4, argv + argc);
    const int pid = platform::Process::spawn(argv[3], arguments, options);
    if (pid == 0)
        return 1;
    // Written whole under another name first, so the reader never sees half a number.
    const std::filesystem::path partial = pidFile.string() + ".partial";
    std::ofstream(partial) << pid << '\n';
    std::filesystem::rename(partial, pidFile);
    for (;;)
        ::pause();
}
