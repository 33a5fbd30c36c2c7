#include "foundation/modCrypt.h"

#include <openssl/evp.h>

#include "platform/AnsiCodec.h"

namespace modCrypt {

std::string md5OfBytes(std::string_view bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // Only a crypto library that refuses MD5 (a FIPS-only configuration) fails here; an empty
    // digest then matches no stored one.
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr) != 1)
        return {};

    static constexpr char Hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * size);
    for (unsigned int i = 0; i < size; ++i) {
        text += Hex[digest[i] >> 4];
        text += Hex[digest[i] & 0xf];
    }
    return text;
}

std::string MD5(std::string_view text)
{
    // Text the code page holds keeps the digest of its ANSI bytes, so stored passwords still match;
    // any other text would lose its letters to '?' there, so its UTF-8 bytes are digested instead.
    const std::string ansi = platform::AnsiCodec::toAnsi(text);
    return md5OfBytes(platform::AnsiCodec::fromAnsi(ansi) == text ? std::string_view(ansi) : text);
}

} // namespace modCrypt
