/*
 * Reads and writes small test files in binary mode, so bytes and line ends stay unchanged. The
 * readers first check for a regular file and return an empty result otherwise; none of these
 * functions reports an error.
 */
#include "tests/support/TestFiles.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace korvale::testsupport {

namespace {

bool isRegularFile(const std::filesystem::path& file)
{
    std::error_code error;
    // The error_code overload returns false for a missing path instead of throwing.
    return std::filesystem::is_regular_file(file, error);
}

} // namespace

std::string readFile(const std::filesystem::path& file)
{
    if (!isRegularFile(file))
        return {};
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string readHead(const std::filesystem::path& file, std::size_t count)
{
    if (!isRegularFile(file))
        return {};
    std::string head(count, '\0');
    std::ifstream in(file, std::ios::binary);
    in.read(head.data(), static_cast<std::streamsize>(count));
    // Cuts the zero padding: asking for 100 bytes of a 30-byte file returns 30.
    head.resize(static_cast<std::size_t>(in.gcount()));
    return head;
}

std::vector<std::string> readLines(const std::filesystem::path& file)
{
    std::vector<std::string> lines;
    if (!isRegularFile(file))
        return lines;
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void writeFile(const std::filesystem::path& file, const std::string& text)
{
    std::error_code error; // a folder that cannot be made shows as a file that was not written
    std::filesystem::create_directories(file.parent_path(), error);
    // The temporary stream closes at the end of this statement, so the text is flushed before
    // returning.
    std::ofstream(file, std::ios::binary) << text;
}

} // namespace korvale::testsupport
