#pragma once

#include <string_view>

namespace korvale::platform {

/// Small scanning helpers the text readers share.
class TextScan final {
public:
    TextScan() = delete;

    /// The UTF-8 byte-order mark.
    static constexpr std::string_view Bom = "\xEF\xBB\xBF";
    /// What counts as a blank around INI and hive names and values.
    static constexpr std::string_view Blanks = " \t\r\v\f";
    /// The only blank that command-line values and extracted texts lose at their ends.
    static constexpr std::string_view Spaces = " ";

    /// Text without any of the characters of blanks at either end.
    static std::string_view trim(std::string_view text, std::string_view blanks = Blanks);
    /// Whether UTF-8 text holds a control character: C0, DEL or C1.
    static bool hasControl(std::string_view utf8);
    /// The value of a digit in the base (up to 16), or -1 when c is not one.
    static int digitValue(char c, int base);
};

} // namespace korvale::platform
