// The help file korvale.chm as the build leaves it beside the programs, where Display Help opens
// it: a CHM file (ITSF version 3) that opens at the welcome topic and whose directory holds every
// file of the help sources with its full length.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TempPrefix.h"
#include "tests/support/TestFiles.h"

using namespace korvale;

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;

Bytes readBytes(const fs::path& file)
{
    const std::string bytes = testsupport::readFile(file);
    return Bytes(bytes.begin(), bytes.end());
}

fs::path chmFile()
{
    return testsupport::binDir() / "korvale.chm";
}

// Little-endian numbers and the directory's ENCINTs (7 bits a byte, most significant first, the
// high bit set on every byte but the last); reading past the end clears ok.
struct Reader {
    const Bytes& data;
    bool ok = true;

    std::uint64_t number(std::uint64_t at, int size)
    {
        if (at + static_cast<std::uint64_t>(size) > data.size()) {
            ok = false;
            return 0;
        }
        std::uint64_t value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = (value << 8) | data[static_cast<std::size_t>(at) + static_cast<std::size_t>(i)];
        return value;
    }
    std::uint32_t u32(std::uint64_t at) { return static_cast<std::uint32_t>(number(at, 4)); }
    std::uint64_t u64(std::uint64_t at) { return number(at, 8); }

    std::uint64_t encint(std::uint64_t& at, std::uint64_t end)
    {
        std::uint64_t value = 0;
        for (int i = 0; i < 9; ++i) {
            if (at >= end || at >= data.size()) {
                ok = false;
                return 0;
            }
            const unsigned char byte = data[static_cast<std::size_t>(at++)];
            value = (value << 7) | (byte & 0x7Fu);
            if ((byte & 0x80u) == 0)
                return value;
        }
        ok = false;
        return 0;
    }

    std::string text(std::uint64_t at, std::uint64_t length)
    {
        if (at + length > data.size()) {
            ok = false;
            return {};
        }
        const auto begin = data.begin() + static_cast<std::ptrdiff_t>(at);
        return std::string(begin, begin + static_cast<std::ptrdiff_t>(length));
    }
};

struct Entry {
    std::uint64_t section = 0;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

// The files of the CHM by name ("/index.htm"), from the listing (PMGL) chunks of its directory;
// nothing when the directory cannot be read.
std::optional<std::map<std::string, Entry>> directoryOf(const Bytes& chm)
{
    Reader read{chm};
    const std::uint64_t directory = read.u64(0x48);
    const std::uint64_t directoryLength = read.u64(0x50);
    if (!read.ok || directory + directoryLength > chm.size() || read.text(directory, 4) != "ITSP")
        return std::nullopt;
    const std::uint32_t headerLength = read.u32(directory + 0x08);
    const std::uint32_t chunkSize = read.u32(directory + 0x10);
    const std::uint32_t chunkCount = read.u32(directory + 0x2C);
    if (!read.ok || chunkSize < 0x20 || headerLength + std::uint64_t{chunkSize} * chunkCount > directoryLength)
        return std::nullopt;

    std::map<std::string, Entry> files;
    for (std::uint32_t chunk = 0; chunk < chunkCount; ++chunk) {
        const std::uint64_t base = directory + headerLength + std::uint64_t{chunk} * chunkSize;
        if (read.text(base, 4) != "PMGL")
            continue; // an index chunk
        const std::uint64_t end = base + chunkSize - read.u32(base + 4);
        for (std::uint64_t at = base + 0x14; read.ok && at < end;) {
            const std::uint64_t nameLength = read.encint(at, end);
            std::string name = read.text(at, nameLength);
            at += nameLength;
            Entry entry;
            entry.section = read.encint(at, end);
            entry.offset = read.encint(at, end);
            entry.length = read.encint(at, end);
            files[std::move(name)] = entry;
        }
    }
    if (!read.ok)
        return std::nullopt;
    return files;
}

TEST(HelpFile, IsAChmFileThatOpensAtTheWelcomeTopic)
{
    const Bytes chm = readBytes(chmFile());
    ASSERT_GE(chm.size(), 0x60u) << chmFile() << " is missing or too short";
    Reader read{chm};
    EXPECT_EQ(read.text(0, 4), "ITSF");
    EXPECT_EQ(read.u32(0x04), 3u) << "version";
    EXPECT_EQ(read.u32(0x08), 0x60u) << "header length of version 3";

    const auto files = directoryOf(chm);
    ASSERT_TRUE(files) << "the directory cannot be read";
    // #SYSTEM lies uncompressed in section 0, which starts at the content offset of the header.
    ASSERT_TRUE(files->contains("/#SYSTEM"));
    const Entry& system = files->at("/#SYSTEM");
    ASSERT_EQ(system.section, 0u);
    const std::string settings = read.text(read.u64(0x58) + system.offset, system.length);
    ASSERT_TRUE(read.ok);
    EXPECT_NE(settings.find("index.htm"), std::string::npos) << "the default topic";
    EXPECT_NE(settings.find("Korvale Help"), std::string::npos) << "the title";
}

TEST(HelpFile, HoldsEveryFileOfTheHelpSourcesInFull)
{
    const auto files = directoryOf(readBytes(chmFile()));
    ASSERT_TRUE(files) << chmFile() << ": the directory cannot be read";

    const fs::path sources = testsupport::sourceDir() / "help";
    int checked = 0;
    for (const fs::directory_entry& source : fs::directory_iterator(sources)) {
        const std::string extension = source.path().extension().string();
        if (extension != ".htm" && extension != ".css" && extension != ".hhc" && extension != ".hhk")
            continue;
        ++checked;
        const std::string name = "/" + source.path().filename().string();
        const auto found = files->find(name);
        if (found == files->end()) {
            ADD_FAILURE() << name << " is not in the help file";
            continue;
        }
        // A file the compilation missed or an older build of it would have another length.
        EXPECT_EQ(found->second.length, source.file_size()) << name;
    }
    EXPECT_GE(checked, 12) << "help sources found in " << sources;
}

} // namespace
