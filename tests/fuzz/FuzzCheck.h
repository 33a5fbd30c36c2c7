#pragma once

#include <cstdlib>

namespace korvale::fuzzsupport {

/// Ends the run as a crash the fuzzer reports when a property of the code under test fails.
inline void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace korvale::fuzzsupport
