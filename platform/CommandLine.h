#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvale::platform {

/// A command line as one text, split and rebuilt by the Windows rules (the Microsoft C runtime's
/// argument parsing since Visual C++ 2008, the one the universal C runtime keeps):
/// - blanks and tabs outside double quotes separate arguments; a run of them counts once;
/// - a double quote starts or ends a quoted run, in which blanks and tabs are ordinary;
/// - 2n backslashes before a double quote give n backslashes and the quote toggles the run;
///   2n+1 backslashes before a double quote give n backslashes and a literal quote;
/// - backslashes not before a double quote are literal;
/// - inside a quoted run, two double quotes give one literal quote and the run goes on;
/// - a quoted run still open at the end of the text ends there; "" alone is an empty argument.
class CommandLine final {
public:
    CommandLine() = delete;

    /// The arguments of a command line (no program name is taken off the front).
    static std::vector<std::string> split(std::string_view commandLine);

    /// One argument written so that split() gives it back: as it is when it needs nothing,
    /// `key="value"` when a plain key's value holds blanks, tabs or quotes, else quoted whole.
    static std::string quote(std::string_view arg);

    /// The arguments quoted and separated by one blank; split(join(v)) == v for every v.
    static std::string join(const std::vector<std::string>& args);

    /// The command line without the program's path: join of argv[1] to argv[argc - 1].
    static std::string argumentText(int argc, char** argv);
};

} // namespace korvale::platform
