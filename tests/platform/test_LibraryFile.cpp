/*
 * Puts real libraries, damaged files and things that are no regular file before LibraryFile, and
 * checks the soname and the DllRegisterServer answer for each. A case makes its own entry in a
 * temporary folder through its make function. Both lookups must then give the expected result,
 * without blocking or failing on what they find.
 */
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
    // nullopt both for a library that carries no name and for a file that is no library.
    std::optional<std::string> soname;
    bool registers; // exports DllRegisterServer
};

void copyOf(const char* library, const fs::path& file)
{
    fs::copy_file(testsupport::binDir() / library, file);
}

// The first bytes of the control library: its headers, without the dynamic section they point to.
void cutLibrary(const fs::path& file)
{
    std::ifstream in(testsupport::binDir() / "libbkHoverBtn.so", std::ios::binary);
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    std::ofstream(file, std::ios::binary) << head;
}

TEST(LibraryFile, readsTheNameAndEntryPointsALibraryGivesAndNothingFromAnythingElse)
{
    // The script holds DllRegisterServer as plain text, so a mere search of the bytes would find
    // it. A plain open of the FIFO for reading would wait for a writer that never comes.
    const std::vector<Case> cases = {
        {"a copy of the control library", [](const fs::path& f) { copyOf("libbkHoverBtn.so", f); },
         "libbkHoverBtn.so.1", true},
        {"a copy of the hosting library", [](const fs::path& f) { copyOf("libkorvale_hosting.so", f); },
         "libkorvale_hosting.so.1", false},
        {"an agent module, which names itself nothing",
         [](const fs::path& f) { copyOf("libbkKorvaleTesterWave.so", f); }, std::nullopt, false},
        {"a library cut short", cutLibrary, std::nullopt, false},
        {"a script", [](const fs::path& f) { std::ofstream(f) << "#!/bin/sh\nDllRegisterServer\n"; }, std::nullopt,
         false},
        {"an empty file", [](const fs::path& f) { std::ofstream{f}; }, std::nullopt, false},
        {"a FIFO nobody writes to", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, std::nullopt,
         false},
        {"a folder", [](const fs::path& f) { fs::create_directory(f); }, std::nullopt, false},
        {"nothing", [](const fs::path&) {}, std::nullopt, false},
    };
    testsupport::TempPrefix prefix;
    int index = 0;
    for (const Case& entry : cases) {
        // Files are called lib0.so, lib1.so and so on, so an expected soname can only come from
        // the contents, not from the file's name.
        const fs::path file = prefix.path() / ("lib" + std::to_string(index++) + ".so");
        entry.make(file);
        EXPECT_EQ(platform::LibraryFile::soname(file), entry.soname) << entry.what;
        EXPECT_EQ(platform::LibraryFile::exportsFunction(file, "DllRegisterServer"), entry.registers) << entry.what;
    }
}

} // namespace
