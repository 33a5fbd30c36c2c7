#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/modKorvale.h"

namespace korvale::foundation {

/// The report an agent sends Korvale when its test has passed, written here for the agent and read
/// here for Korvale: "SUCCESS", ReplySeparator, the test type in decimal, ReplySeparator, "1" for
/// the primary or "0" for the alternate sequence.
class AgentReport final {
public:
    AgentReport() = delete;

    /// Separates the fields of the report.
    static constexpr char ReplySeparator = 23;
    /// The first field of every report, compared exactly.
    static constexpr std::string_view Success = "SUCCESS";

    /// What a report names.
    struct Report {
        double testType = 0;  ///< the second field's leading number (6 and 6.0 alike; 6.5 names no test)
        bool primary = false; ///< the third field's leading number equals 1
    };

    /// The report of a passed test of the primary or the alternate sequence; the whole message.
    static std::string ReportMessage(modKorvale::TestKind TestType, bool Primary);
    /// The report an arrival holds, or none when its first field is not exactly "SUCCESS" or it
    /// has fewer than three fields; fields after the third are ignored.
    static std::optional<Report> parse(std::string_view arrival);
};

} // namespace korvale::foundation
