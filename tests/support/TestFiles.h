#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace korvale::testsupport {

/// The whole of a file's bytes; empty when it is not a regular file (a FIFO is never waited on) or
/// cannot be read.
std::string readFile(const std::filesystem::path& file);
/// At most the first count bytes of a file, for files too large to read whole.
std::string readHead(const std::filesystem::path& file, std::size_t count);
/// A file's lines as they stand (a CRLF line keeps its CR); none when readFile would give nothing.
std::vector<std::string> readLines(const std::filesystem::path& file);
/// Writes text as a file's whole contents, creating its folders.
void writeFile(const std::filesystem::path& file, const std::string& text);

} // namespace korvale::testsupport
