#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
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
/// The bytes of text in UTF-16 with its byte-order mark, as a Windows tool saves a file.
std::string utf16WithMark(std::u16string_view text, bool bigEndian);
/// count bytes of noise, the same for the same seed.
std::string randomBytes(std::uint32_t seed, std::size_t count);

} // namespace korvale::testsupport
