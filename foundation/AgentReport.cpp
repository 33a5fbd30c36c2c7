/*
 * Writes and reads the short text that reports a passed test. ReportMessage joins the fields and
 * parse cuts them apart again at the same separator, so the two must keep the same field order.
 */
#include "foundation/AgentReport.h"

#include <array>

#include "foundation/LeadingNumber.h"

namespace korvale::foundation {

std::string AgentReport::ReportMessage(modKorvale::TestKind TestType, bool Primary)
{
    std::string message(Success);
    message += ReplySeparator;
    message += std::to_string(static_cast<std::int32_t>(TestType));
    message += ReplySeparator;
    message += Primary ? '1' : '0';
    return message;
}

std::optional<AgentReport::Report> AgentReport::parse(std::string_view arrival)
{
    std::array<std::string_view, 3> fields;
    std::size_t count = 0;
    // Without a further separator the rest of the text is the last field: "SUCCESS" alone gives a
    // count of 1 and is refused below.
    for (std::size_t start = 0; count < fields.size();) {
        const std::size_t end = arrival.find(ReplySeparator, start);
        fields[count++] = arrival.substr(start, end == std::string_view::npos ? end : end - start);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    if (count < fields.size() || fields[0] != Success)
        return std::nullopt;
    // Text without a number reads as 0, so a garbled third field means the alternate sequence.
    return Report{LeadingNumber::value(fields[1]), LeadingNumber::value(fields[2]) == 1.0};
}

} // namespace korvale::foundation
