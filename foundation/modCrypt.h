#pragma once

#include <string>
#include <string_view>

// Digests: the settings password is kept only as its MD5 digest text.
namespace modCrypt {

/// MD5 (RFC 1321) of the text's Windows-1252 bytes as 32 lower-case hexadecimal digits.
std::string MD5(std::string_view text);

/// MD5 of raw bytes as 32 lower-case hexadecimal digits.
std::string md5OfBytes(std::string_view bytes);

} // namespace modCrypt
