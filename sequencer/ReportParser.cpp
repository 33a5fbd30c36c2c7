/*
 * Cuts an arrival into at most three fields at the separator and reads the last two as numbers in
 * a lenient way: whatever follows the leading number is dropped, and a field without one counts as
 * 0.
 */
#include "sequencer/ReportParser.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace {

bool isDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

} // namespace

std::optional<ReportParser::Report> ReportParser::parse(std::string_view arrival)
{
    if (arrival.empty())
        return std::nullopt;
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t end = arrival.find(ReplySeparator, start);
        // The third field also ends at the next separator, so a fourth field never becomes part of
        // it.
        fields.push_back(arrival.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos || fields.size() == 3)
            break;
        start = end + 1;
    }
    if (fields.size() < 3 || fields[0] != "SUCCESS")
        return std::nullopt;
    // Fields "6" and "1" give test type 6 and primary true; "0", "2" or an empty third field give
    // false.
    return Report{leadingNumber(fields[1]), leadingNumber(fields[2]) == 1.0};
}

double ReportParser::leadingNumber(std::string_view field)
{
    std::size_t end = 0;
    if (end < field.size() && (field[end] == '+' || field[end] == '-'))
        ++end;
    const std::size_t digitsStart = end;
    while (end < field.size() && isDigit(field[end]))
        ++end;
    std::size_t digits = end - digitsStart;
    if (end < field.size() && field[end] == '.') {
        std::size_t fractionEnd = end + 1;
        while (fractionEnd < field.size() && isDigit(field[fractionEnd]))
            ++fractionEnd;
        digits += fractionEnd - (end + 1);
        end = fractionEnd;
    }
    // This also rejects a lone sign or point, so text below has at least one digit and front and
    // back are valid.
    if (digits == 0)
        return 0;
    // from_chars takes no leading '+'; the sign is applied here instead.
    const bool negative = field[0] == '-';
    std::string text(field.substr(digitsStart, end - digitsStart));
    // ".5" becomes "0.5", and "6." becomes "6".
    if (text.front() == '.')
        text.insert(text.begin(), '0');
    if (text.back() == '.')
        text.pop_back();
    double value = 0;
    const auto error = std::from_chars(text.data(), text.data() + text.size(), value).ec;
    if (error == std::errc::result_out_of_range)
        value = HUGE_VAL;
    else if (error != std::errc())
        return 0;
    return negative ? -value : value;
}
