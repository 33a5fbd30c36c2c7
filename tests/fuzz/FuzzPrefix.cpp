/*
 * Holds one function-local static prefix, so later calls return the folder the first made.
 */
#include "tests/fuzz/FuzzPrefix.h"

#include "tests/support/TempPrefix.h"

using namespace korvale;

namespace korvale::fuzzsupport {

const std::filesystem::path& FuzzPrefix::path()
{
    static const testsupport::TempPrefix prefix;
    return prefix.path();
}

} // namespace korvale::fuzzsupport
