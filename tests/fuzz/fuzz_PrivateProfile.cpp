// Fuzzes the INI reader and writer with arbitrary file contents: reads must not crash, and a
// write must read back and leave unrelated keys as they read before.
#include <cstdint>
#include <string>

#include "platform/PrivateProfile.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzPrefix.h"
#include "tests/support/TestFiles.h"

using namespace korvale;

using fuzzsupport::check;
using platform::PrivateProfile;

// Writes the input as an INI file, reads keys the later writes do not name as a baseline, then
// sets one key, deletes it again and compares with the baseline. The reads whose result is dropped
// only run the reader over the bytes, one of them with non-ASCII names.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path file = fuzzsupport::FuzzPrefix::path() / "fuzz.ini";
    testsupport::writeFile(file, std::string(reinterpret_cast<const char*>(data), size));

    const std::string other = PrivateProfile::readString("General", "Other", "<none>", file);
    const std::string inA = PrivateProfile::readString("a", "k", "<none>", file);
    const std::int32_t number = PrivateProfile::readInt("a", "n", 7, file);
    PrivateProfile::readInt("General", "Key", -7, file);
    PrivateProfile::readString("\xC3\xA9t\xC3\xA9", "\xE2\x82\xAC", "", file);

    check(PrivateProfile::writeString("General", "Key", "written value", file));
    // Section and key are given in another case than written, so the lookup has to ignore case.
    check(PrivateProfile::readString("general", "KEY", "<none>", file) == "written value");
    check(PrivateProfile::readString("General", "Other", "<none>", file) == other);
    check(PrivateProfile::readString("a", "k", "<none>", file) == inA);
    check(PrivateProfile::readInt("a", "n", 7, file) == number);

    // A value of std::nullopt deletes the key; the next read must then give its default, even when
    // the input already held that key.
    check(PrivateProfile::writeString("General", "Key", std::nullopt, file));
    check(PrivateProfile::readString("General", "Key", "<none>", file) == "<none>");
    check(PrivateProfile::readString("General", "Other", "<none>", file) == other);
    return 0;
}
