#pragma once

#include <optional>
#include <string_view>

/// Reads one arrival on a report connection: "SUCCESS", chr(23), the test type, chr(23), "1" or "0".
class ReportParser final {
public:
    ReportParser() = delete;

    /// What a report names.
    struct Report {
        double testType = 0;  ///< the second field's leading number (6 and 6.0 alike; 6.5 names no test)
        bool primary = false; ///< the third field's leading number equals 1
    };

    /// The field separator of a report.
    static constexpr char ReplySeparator = '\x17';

    /// The report an arrival holds, or none when its first field is not exactly "SUCCESS" or it
    /// has fewer than three fields; fields after the third are ignored.
    static std::optional<Report> parse(std::string_view arrival);

    /// The leading decimal number of a field (optional sign, digits, optional fraction); 0 without one.
    static double leadingNumber(std::string_view field);
};
