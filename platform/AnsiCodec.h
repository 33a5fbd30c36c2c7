#pragma once

#include <string>
#include <string_view>

namespace korvale::platform {

/// The platform's ANSI code page, Windows-1252.
class AnsiCodec final {
public:
    AnsiCodec() = delete;

    /// UTF-8 text to Windows-1252 bytes; a character the code page cannot hold becomes '?'.
    static std::string toAnsi(std::string_view utf8);
    /// Windows-1252 bytes to UTF-8 text (the five unassigned codes map to U+FFFD-free C1 controls).
    static std::string fromAnsi(std::string_view ansi);
};

} // namespace korvale::platform
