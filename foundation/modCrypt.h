#pragma once

#include <string>
#include <string_view>

// Digests: the settings password is kept only as its MD5 digest text.
namespace korvale::foundation::modCrypt {

/// MD5 (RFC 1321) as 32 lower-case hexadecimal digits: of the text's Windows-1252 bytes when the
/// code page holds every character, else of its UTF-8 bytes.
std::string MD5(std::string_view text);

/// MD5 of raw bytes as 32 lower-case hexadecimal digits.
std::string md5OfBytes(std::string_view bytes);

} // namespace korvale::foundation::modCrypt
