/*
 * Reads the decimal number at the start of a text. partsOf splits it once into a sign, integer
 * digits and fraction digits, and both public methods work from these parts: value converts them
 * to a double, wholeNumber calculates on the digits themselves. Text without digits gives 0 in
 * both.
 */
#include "foundation/LeadingNumber.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace korvale::foundation {

namespace {

// The digits are views into the caller's text and are valid only as long as that text is.
struct Parts {
    bool negative = false;
    std::string_view integerDigits;
    std::string_view fractionDigits;

    // A sign or a point alone is not a number; ".5" and "5." are.
    bool present() const { return !integerDigits.empty() || !fractionDigits.empty(); }
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Moves i past the digits it returns, so that partsOf goes on from there.
std::string_view digitsFrom(std::string_view text, std::size_t& i)
{
    const std::size_t start = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    return text.substr(start, i - start);
}

// Blanks are not skipped, so " 5" holds no number. "-.5x" gives a negative sign, no integer digits
// and the fraction "5".
Parts partsOf(std::string_view text)
{
    Parts parts;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        parts.negative = text[i] == '-';
        ++i;
    }
    parts.integerDigits = digitsFrom(text, i);
    if (i < text.size() && text[i] == '.') {
        ++i;
        parts.fractionDigits = digitsFrom(text, i);
    }
    return parts;
}

} // namespace

double LeadingNumber::value(std::string_view text)
{
    const Parts parts = partsOf(text);
    if (!parts.present())
        return 0.0;
    // from_chars takes neither a sign nor a bare point: the sign is applied afterwards.
    std::string digits(parts.integerDigits.empty() ? std::string_view("0") : parts.integerDigits);
    if (!parts.fractionDigits.empty()) {
        digits += '.';
        digits += parts.fractionDigits;
    }
    double value = 0.0;
    // On this error from_chars leaves the value unset for both too large and too small numbers. A
    // nonzero integer digit means too large; otherwise the number is a tiny fraction and becomes
    // 0.
    if (std::from_chars(digits.data(), digits.data() + digits.size(), value).ec == std::errc::result_out_of_range)
        value = parts.integerDigits.find_first_not_of('0') != std::string_view::npos ? HUGE_VAL : 0.0;
    return parts.negative ? -value : value;
}

std::int32_t LeadingNumber::wholeNumber(std::string_view text)
{
    // Rounded on the digits themselves, so that no binary fraction decides a tie.
    const Parts parts = partsOf(text);
    std::string_view digits = parts.integerDigits;
    // Leading zeros must not count towards the length check below; one digit is kept for a plain
    // zero.
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    // The 32-bit limits have ten digits, so anything longer is out of range, and the 64-bit sum
    // below cannot overflow.
    if (digits.size() > 10)
        return 0;
    std::int64_t value = 0;
    for (char c : digits)
        value = value * 10 + (c - '0');
    const std::string_view fraction = parts.fractionDigits;
    if (!fraction.empty()) {
        // Digits after the first decide whether it is a true tie: 2.5 gives 2, 3.5 gives 4 and
        // 2.501 gives 3.
        const bool beyondHalf = fraction.substr(1).find_first_not_of('0') != std::string_view::npos;
        if (fraction.front() > '5' || (fraction.front() == '5' && beyondHalf))
            ++value;
        else if (fraction.front() == '5' && value % 2 == 1)
            ++value;
    }
    if (parts.negative)
        value = -value;
    // Checked after rounding and sign: -2147483648 is kept, while 2147483647.5 rounds up to
    // 2147483648 and gives 0.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return 0;
    return static_cast<std::int32_t>(value);
}

} // namespace korvale::foundation
