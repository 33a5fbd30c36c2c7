#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvale::platform {

/// Small UTF-8 primitives shared by the layer's text code. Ours: the core links no Qt, the
/// standard library's UTF-8 conversions (codecvt) are deprecated, and invalid bytes must stay one by one.
class Utf8 final {
public:
    Utf8() = delete;

    /// Decodes the sequence at `pos` into `out` and advances; on an invalid sequence advances one byte and returns
    /// false.
    static bool decode(std::string_view text, std::size_t& pos, char32_t& out);
    /// Appends one code point (at most U+10FFFF) in UTF-8.
    static void append(std::string& out, char32_t c);
};

} // namespace korvale::platform
