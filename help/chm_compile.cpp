// Compiles the help project with chmcmd into a CHM file, warning-free and reproducible.
//
// How chmcmd behaves, and what this tool does about it:
// - it reads the project's files from the project's folder, holding a lock on each file while
//   it reads it, so that a second chmcmd reading the same sources at that moment fails ("Try
//   again"): it reads a copy of the project's folder made for this run;
// - it writes the CHM into its current folder, under the project's "Compiled file" name: it runs
//   in a scratch folder, and the one CHM found there afterwards is moved to the output path;
// - it reports missing files, broken links and unreadable contents as "Warning:", "Error:" or
//   "Hint:" lines on its output and still ends with exit code 0, while a fatal problem ends it
//   with another code and may leave a partial file: any such line or code fails the build, with
//   chmcmd's output shown, and nothing is written to the output path;
// - it stamps the file with the time of day of the compilation, in the ITSF header and in the
//   #SYSTEM file: both stamps are set to 0, so the same sources always give the same bytes.
//
// Usage: chm_compile <chmcmd> <project.hhp> <output.chm> <scratch folder>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Run {
    int status = -1;
    std::string output;
};

// Runs program with args in folder, its standard output and error gathered into one text.
std::optional<Run> run(const std::string& program, const std::vector<std::string>& args, const fs::path& folder)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        std::cerr << "chm_compile: cannot start " << program << ": " << std::strerror(spawned) << '\n';
        return std::nullopt;
    }

    Run result;
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t got = ::read(pipeEnds[0], buffer.data(), buffer.size());
        if (got > 0)
            result.output.append(buffer.data(), static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    ::close(pipeEnds[0]);
    while (::waitpid(pid, &result.status, 0) < 0 && errno == EINTR) {}
    return result;
}

// The lines of chmcmd's output that name a problem: warnings, errors, hints and crashes.
std::vector<std::string> problemLines(const std::string& output)
{
    static constexpr std::array<std::string_view, 4> kMarks = {"Warning", "Error", "Hint", "An unhandled exception"};
    std::vector<std::string> problems;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        for (const std::string_view mark : kMarks) {
            if (line.starts_with(mark)) {
                problems.push_back(line);
                break;
            }
        }
    }
    return problems;
}

std::optional<std::vector<char>> readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sets the compilation's two time-of-day stamps to 0; false when the file is not laid out as
// chmcmd writes it.
bool clearTimeStamps(std::vector<char>& chm)
{
    // ITSF header: "ITSF", version, header length, an unknown 1, then the stamp (big-endian).
    constexpr std::size_t kHeaderStamp = 0x10;
    if (chm.size() < 0x60 || std::string_view(chm.data(), 4) != "ITSF")
        return false;
    std::fill_n(chm.begin() + static_cast<std::ptrdiff_t>(kHeaderStamp), 4, '\0');

    // #SYSTEM, stored uncompressed: its version 3, then entry 10 (4 bytes: the stamp), then entry 9.
    static constexpr std::array<char, 8> kBefore = {3, 0, 0, 0, 10, 0, 4, 0};
    static constexpr std::array<char, 2> kAfter = {9, 0};
    std::vector<std::size_t> found;
    for (auto at = chm.begin(); (at = std::search(at, chm.end(), kBefore.begin(), kBefore.end())) != chm.end(); ++at) {
        const auto stamp = static_cast<std::size_t>(at - chm.begin()) + kBefore.size();
        const auto after = chm.begin() + static_cast<std::ptrdiff_t>(stamp + 4);
        if (stamp + 4 + kAfter.size() <= chm.size() && std::equal(kAfter.begin(), kAfter.end(), after))
            found.push_back(stamp);
    }
    if (found.size() != 1)
        return false;
    std::fill_n(chm.begin() + static_cast<std::ptrdiff_t>(found.front()), 4, '\0');
    return true;
}

bool writeAtomically(const fs::path& output, const std::vector<char>& bytes)
{
    const fs::path temporary = output.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush())
            return false;
    }
    std::error_code ec;
    fs::rename(temporary, output, ec);
    return !ec;
}

int fail(const std::string& message, const std::string& output = {})
{
    if (!output.empty())
        std::cerr << output << (output.ends_with('\n') ? "" : "\n");
    std::cerr << "chm_compile: " << message << '\n';
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::cerr << "usage: chm_compile <chmcmd> <project.hhp> <output.chm> <scratch folder>\n";
        return 2;
    }
    const std::string chmcmd = argv[1];
    const fs::path project = fs::absolute(argv[2]);
    const fs::path output = fs::absolute(argv[3]);
    const fs::path scratch = fs::absolute(argv[4]);

    std::error_code ec;
    fs::remove(output, ec);
    fs::remove_all(scratch, ec);
    const fs::path sources = scratch / "sources";
    const fs::path outFolder = scratch / "out";
    fs::create_directories(outFolder, ec);
    if (!ec)
        fs::copy(project.parent_path(), sources, fs::copy_options::recursive, ec);
    if (ec)
        return fail("cannot prepare the scratch folder " + scratch.string() + ": " + ec.message());

    const std::optional<Run> compiled = run(chmcmd, {(sources / project.filename()).string()}, outFolder);
    if (!compiled)
        return fail("chmcmd did not run");
    const bool exitedCleanly = WIFEXITED(compiled->status) && WEXITSTATUS(compiled->status) == 0;
    const std::vector<std::string> problems = problemLines(compiled->output);
    if (!exitedCleanly || !problems.empty()) {
        // The messages name the files of the copy: name the sources instead.
        std::string messages = compiled->output;
        const std::string copy = sources.string();
        for (std::size_t at; (at = messages.find(copy)) != std::string::npos;)
            messages.replace(at, copy.size(), project.parent_path().string());
        return fail(problems.empty() ? "chmcmd failed" : "chmcmd reported problems in the help sources", messages);
    }

    std::vector<fs::path> chms;
    for (const fs::directory_entry& entry : fs::directory_iterator(outFolder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".chm")
            chms.push_back(entry.path());
    if (chms.size() != 1)
        return fail("expected one CHM file from chmcmd in " + outFolder.string(), compiled->output);

    std::optional<std::vector<char>> bytes = readAll(chms.front());
    if (!bytes || !clearTimeStamps(*bytes))
        return fail("the CHM file is not laid out as expected: " + chms.front().string());
    fs::create_directories(output.parent_path(), ec);
    if (!writeAtomically(output, *bytes))
        return fail("cannot write " + output.string());
    fs::remove_all(scratch, ec);
    return 0;
}
