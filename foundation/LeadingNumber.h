#pragma once

#include <cstdint>
#include <string_view>

namespace korvale::foundation {

/// The numbers of the agent's command line and of its report: the leading decimal number of a text
/// (an optional sign, digits and an optional fraction, no exponent), anything after it ignored; a
/// text without one reads as 0.
class LeadingNumber final {
public:
    LeadingNumber() = delete;

    /// The leading number; infinite when it is too large for a double.
    static double value(std::string_view text);
    /// The leading number rounded to a whole number, a half going to the even neighbour; 0 beyond
    /// the 32-bit range.
    static std::int32_t wholeNumber(std::string_view text);
};

} // namespace korvale::foundation
