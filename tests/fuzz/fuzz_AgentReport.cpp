// Fuzzes the reading of one arrival on a report connection: any bytes may arrive there. A report
// is accepted only with "SUCCESS" and three fields, its numbers are the fields' leading numbers,
// and what follows the third field never changes the result.
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/AgentReport.h"
#include "foundation/LeadingNumber.h"
#include "tests/fuzz/FuzzCheck.h"

using namespace korvale;

namespace {

using fuzzsupport::check;

bool sameNumber(double a, double b)
{
    return a == b || (a != a && b != b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view arrival(reinterpret_cast<const char*>(data), size);
    const auto report = foundation::AgentReport::parse(arrival);
    const std::size_t first = arrival.find(foundation::AgentReport::ReplySeparator);
    const std::size_t second =
        first == std::string_view::npos ? first : arrival.find(foundation::AgentReport::ReplySeparator, first + 1);
    const bool wellFormed = first != std::string_view::npos && second != std::string_view::npos
                            && arrival.substr(0, first) == foundation::AgentReport::Success;
    check(report.has_value() == wellFormed);
    if (!report)
        return 0;

    const std::size_t third = arrival.find(foundation::AgentReport::ReplySeparator, second + 1);
    const std::string_view typeField = arrival.substr(first + 1, second - first - 1);
    const std::string_view sequenceField =
        arrival.substr(second + 1, third == std::string_view::npos ? third : third - second - 1);
    check(sameNumber(report->testType, foundation::LeadingNumber::value(typeField)));
    check(report->primary == (foundation::LeadingNumber::value(sequenceField) == 1.0));

    const std::string extended =
        std::string(arrival.substr(0, third == std::string_view::npos ? arrival.size() : third))
        + foundation::AgentReport::ReplySeparator + "anything";
    const auto again = foundation::AgentReport::parse(extended);
    check(again && sameNumber(again->testType, report->testType) && again->primary == report->primary);
    return 0;
}
