#include "foundation/modCrypt.h"

#include <openssl/evp.h>

#include "platform/AnsiCodec.h"
#include "platform/SharedLibrary.h"

namespace korvale::foundation::modCrypt {

namespace {

// libcrypto, opened on the first digest: only the settings password needs one, and the library is
// large enough to slow every start down.
struct Crypto {
    decltype(&::EVP_Digest) digest = nullptr;
    decltype(&::EVP_md5) md5 = nullptr;
};

const Crypto* crypto()
{
    static const Crypto loaded = [] {
        static const platform::SharedLibrary library(KORVALE_LIBCRYPTO_FILE);
        Crypto functions;
        if (!library.resolve("EVP_Digest", functions.digest) || !library.resolve("EVP_md5", functions.md5))
            functions = {};
        return functions;
    }();
    return loaded.digest ? &loaded : nullptr;
}

} // namespace

std::string md5OfBytes(std::string_view bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // Only a missing crypto library, or one that refuses MD5 (a FIPS-only configuration), fails
    // here; an empty digest then matches no stored one.
    const Crypto* functions = crypto();
    if (!functions || functions->digest(bytes.data(), bytes.size(), digest, &size, functions->md5(), nullptr) != 1)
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

} // namespace korvale::foundation::modCrypt
