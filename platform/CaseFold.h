#pragma once

#include <string>
#include <string_view>

namespace korvale::platform {

/// Case-insensitive comparison of UTF-8 names the way Windows compares paths, keys and sections:
/// ASCII plus the simple one-to-one folds of Latin-1, Latin Extended-A, Greek and Cyrillic.
class CaseFold final {
public:
    CaseFold() = delete;

    /// The folded (lower-case) form of a UTF-8 text; bytes that are not valid UTF-8 stay as they are.
    static std::string fold(std::string_view utf8);
    /// True when two UTF-8 texts are equal without regard to case.
    static bool equal(std::string_view a, std::string_view b);
    /// True when text begins with prefix without regard to case.
    static bool startsWith(std::string_view text, std::string_view prefix);
    /// Byte offset of the first match of what in text at or after from, without regard to case;
    /// npos when there is none.
    static std::size_t find(std::string_view text, std::string_view what, std::size_t from = 0);
};

} // namespace korvale::platform
