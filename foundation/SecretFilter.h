#pragma once

#include <string>
#include <string_view>

namespace korvale::foundation {

/// Keeps secrets out of the daily log and the debug trace: the value after a password-like key
/// ("password=", "pwd:", "/p:" ...), a password-like long option ("--password pw", "--pwd=pw")
/// and, on a command line with long options, "-p" is replaced by asterisks before a line is written.
class SecretFilter final {
public:
    SecretFilter() = delete;

    /// The text with every secret value masked.
    static std::string mask(std::string_view text);
};

} // namespace korvale::foundation
