#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/LibraryFile.h"
#include "tests/support/TempPrefix.h"

using namespace korvale;

namespace fs = std::filesystem;

namespace {

struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    std::optional<std::string> soname;
};

void copyOf(const char* library, const fs::path& file)
{
    fs::copy_file(testsupport::binDir() / library, file);
}

// The first bytes of the hosting library: its headers, without the dynamic section they point to.
void cutLibrary(const fs::path& file)
{
    std::ifstream in(testsupport::binDir() / "libkorvale_hosting.so", std::ios::binary);
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    std::ofstream(file, std::ios::binary) << head;
}

TEST(LibraryFile, readsTheNameALibraryGivesItselfAndNothingFromAnythingElse)
{
    const std::vector<Case> cases = {
        {"a copy of the hosting library", [](const fs::path& f) { copyOf("libkorvale_hosting.so", f); },
         "libkorvale_hosting.so.1"},
        {"an agent module, which names itself nothing",
         [](const fs::path& f) { copyOf("libbkKorvaleTesterWave.so", f); }, std::nullopt},
        {"a library cut short", cutLibrary, std::nullopt},
        {"a script", [](const fs::path& f) { std::ofstream(f) << "#!/bin/sh\nexit 0\n"; }, std::nullopt},
        {"an empty file", [](const fs::path& f) { std::ofstream{f}; }, std::nullopt},
        {"a FIFO nobody writes to", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, std::nullopt},
        {"a folder", [](const fs::path& f) { fs::create_directory(f); }, std::nullopt},
        {"nothing", [](const fs::path&) {}, std::nullopt},
    };
    testsupport::TempPrefix prefix;
    int index = 0;
    for (const Case& entry : cases) {
        const fs::path file = prefix.path() / ("lib" + std::to_string(index++) + ".so");
        entry.make(file);
        EXPECT_EQ(platform::LibraryFile::soname(file), entry.soname) << entry.what;
    }
}

} // namespace
