// Fuzzes the hive reader and writer with arbitrary file contents: reads must not crash, a write
// must read back and keep every key and value that was readable before, and what a write makes
// must read back as exactly the same hive. A file that is no hive reads as empty and a write
// leaves it byte for byte.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/Registry.h"
#include "platform/RegistryHive.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzPrefix.h"
#include "tests/support/TestFiles.h"

using namespace korvale;

using platform::Registry;
using platform::RegistryHive;
using platform::RootKey;

namespace {

using fuzzsupport::check;

struct Snapshot {
    std::vector<std::string> rootKeys;
    std::vector<std::string> softwareKeys;
    std::optional<std::string> text;
    std::optional<std::uint32_t> number;
    std::optional<std::string> defaultValue;

    static Snapshot take()
    {
        Snapshot s;
        s.rootKeys = Registry::subKeys(RootKey::LocalMachine, "");
        s.softwareKeys = Registry::subKeys(RootKey::LocalMachine, "SOFTWARE");
        s.text = Registry::readString(RootKey::LocalMachine, "SOFTWARE\\A", "x");
        s.number = Registry::readDword(RootKey::LocalMachine, "SOFTWARE\\A", "n");
        s.defaultValue = Registry::readString(RootKey::LocalMachine, "software\\a", "");
        return s;
    }
};

// What was listed before must still be listed, in the same order, with new keys only at the end.
bool keepsOrder(const std::vector<std::string>& before, const std::vector<std::string>& after)
{
    return after.size() >= before.size() && std::equal(before.begin(), before.end(), after.begin());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const RegistryHive parsed("HKEY_LOCAL_MACHINE", text);
    const bool refused = parsed.error() || size > platform::AtomicFile::kMaxSize;
    if (!parsed.error()) {
        const std::string written = parsed.serialize();
        const RegistryHive again("HKEY_LOCAL_MACHINE", written);
        check(!again.error() && again.serialize() == written);
    }

    fuzzsupport::FuzzPrefix::path();
    const std::filesystem::path hive = Registry::hiveFile(RootKey::LocalMachine);
    testsupport::writeFile(hive, std::string(text));

    const Snapshot before = Snapshot::take();
    if (refused) {
        check(before.rootKeys.empty() && !before.text && !before.number && !before.defaultValue);
        check(!Registry::writeString(RootKey::LocalMachine, "SOFTWARE\\Fuzz", "Written", "w"));
        check(!Registry::deleteKey(RootKey::LocalMachine, "SOFTWARE\\A"));
        check(testsupport::readFile(hive) == text);
        return 0;
    }
    for (const std::string& key : before.softwareKeys) {
        for (const std::string& sub : Registry::subKeys(RootKey::LocalMachine, "SOFTWARE\\" + key))
            Registry::readString(RootKey::LocalMachine, "SOFTWARE\\" + key + "\\" + sub, "x");
    }

    check(Registry::writeString(RootKey::LocalMachine, "SOFTWARE\\Fuzz", "Written", "line\\one\nline \"two\""));
    check(Registry::readString(RootKey::LocalMachine, "software\\fuzz", "WRITTEN") == "line\\one\nline \"two\"");
    const Snapshot after = Snapshot::take();
    check(keepsOrder(before.rootKeys, after.rootKeys));
    check(keepsOrder(before.softwareKeys, after.softwareKeys));
    check(before.text == after.text && before.number == after.number && before.defaultValue == after.defaultValue);

    check(Registry::deleteKey(RootKey::LocalMachine, "SOFTWARE\\Fuzz"));
    check(!Registry::readString(RootKey::LocalMachine, "SOFTWARE\\Fuzz", "Written"));
    check(Registry::readString(RootKey::LocalMachine, "SOFTWARE\\A", "x") == before.text);
    return 0;
}
