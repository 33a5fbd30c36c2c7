/*
 * Answers registry reads, writes and deletions from one of two stores. The value calls and
 * deleteKey ask storeFor first and hand a routed key to WinlogonStore; subKeys and hiveFile go to
 * the hive directly. Hive reads load the file for each call, while hive writes and deletions are
 * wrapped as functions that changeHive either runs through HiveFile at once or leaves with the
 * thread's active RegistryBatch.
 */
#include "platform/Registry.h"

#include <algorithm>
#include <system_error>

#include "platform/CaseFold.h"
#include "platform/HiveFile.h"
#include "platform/RegistryBatch.h"
#include "platform/RegistryHive.h"
#include "platform/WinlogonStore.h"

namespace korvale::platform {

namespace {

// Where each key is kept: the hive, unless this table names another store for it.
enum class Store { Hive, Winlogon };

struct Route {
    RootKey root;
    std::string_view keyPath;
    Store store;
};

// Paths here are compared with the joined form storeFor builds, so they need single backslashes
// between parts and none at either end; case does not matter. The root must match too.
constexpr Route kRoutes[] = {
    {RootKey::LocalMachine, WinlogonStore::kKeyPath, Store::Winlogon},
};

// Brings the path to one spelling before the lookup: "A/B" becomes "A\B", is split into A and B
// and joined again as "A\B". The whole path has to match, so a parent or a sub-key of a routed key
// still belongs to the hive.
Store storeFor(RootKey root, std::string_view keyPath)
{
    std::string path(keyPath);
    std::replace(path.begin(), path.end(), '/', '\\');
    std::string joined;
    for (const std::string& part : RegistryHive::splitPath(path))
        joined += (joined.empty() ? "" : "\\") + part;
    for (const Route& route : kRoutes)
        if (route.root == root && CaseFold::equal(joined, route.keyPath))
            return route.store;
    return Store::Hive;
}

// Key parts with a line break would split a line of the hive file.
bool writablePath(const std::vector<std::string>& parts)
{
    for (const std::string& part : parts) {
        if (part.find_first_of("\r\n") != std::string::npos)
            return false;
    }
    return true;
}

// Changes the hive now, or with the rest of the batch this thread is gathering.
bool changeHive(RootKey root, RegistryBatch::Change change)
{
    // With a batch active, true means only that the change was accepted; nothing is written yet,
    // and a failure shows up in the result of the batch's commit. Without one, the result is that
    // of the write itself.
    if (RegistryBatch* batch = RegistryBatch::active()) {
        batch->add(root, std::move(change));
        return true;
    }
    return HiveFile::change(root, change);
}

bool writeValue(RootKey root, std::string_view keyPath, RegistryHive::Value value)
{
    std::vector<std::string> parts = RegistryHive::splitPath(keyPath);
    if (!writablePath(parts))
        return false;
    // The function owns its parts and value, since a batch may run it long after the caller's
    // strings are gone.
    return changeHive(root, [parts = std::move(parts), value = std::move(value)](RegistryHive& hive) {
        return hive.setValue(parts, value);
    });
}

// Folds a hive that did not load and a value that was not found into one null result. The pointer
// refers into the hive, so callers keep the hive in a local until they have copied what they need.
const RegistryHive::Value* findValue(const std::optional<RegistryHive>& hive, std::string_view keyPath,
                                     std::string_view valueName)
{
    return hive ? hive->findValue(RegistryHive::splitPath(keyPath), valueName) : nullptr;
}

bool hiveExists(RootKey root)
{
    std::error_code ec;
    return std::filesystem::exists(HiveFile::path(root), ec);
}

} // namespace

std::optional<std::string> Registry::readString(RootKey root, std::string_view keyPath, std::string_view valueName)
{
    if (storeFor(root, keyPath) == Store::Winlogon)
        return WinlogonStore::readString(valueName);
    const std::optional<RegistryHive> hive = HiveFile::load(root);
    const RegistryHive::Value* value = findValue(hive, keyPath, valueName);
    // The stored type must match as well: a DWORD under this name gives nothing rather than its
    // digits as text.
    if (!value || value->type != RegistryHive::Type::Text)
        return std::nullopt;
    return value->data;
}

std::optional<std::uint32_t> Registry::readDword(RootKey root, std::string_view keyPath, std::string_view valueName)
{
    if (storeFor(root, keyPath) == Store::Winlogon)
        return WinlogonStore::readDword(valueName);
    const std::optional<RegistryHive> hive = HiveFile::load(root);
    const RegistryHive::Value* value = findValue(hive, keyPath, valueName);
    if (!value || value->type != RegistryHive::Type::Dword)
        return std::nullopt;
    return value->dword;
}

bool Registry::writeString(RootKey root, std::string_view keyPath, std::string_view valueName, std::string_view value)
{
    // A routed write returns before changeHive is reached, so it is not added to an active
    // RegistryBatch here.
    if (storeFor(root, keyPath) == Store::Winlogon)
        return WinlogonStore::writeString(valueName, value);
    RegistryHive::Value entry;
    entry.name = valueName;
    entry.type = RegistryHive::Type::Text;
    entry.data = value;
    return writeValue(root, keyPath, std::move(entry));
}

bool Registry::writeDword(RootKey root, std::string_view keyPath, std::string_view valueName, std::uint32_t value)
{
    if (storeFor(root, keyPath) == Store::Winlogon)
        return WinlogonStore::writeDword(valueName, value);
    // The type has to go with the field that is filled, because readDword looks at the type before
    // it returns the number.
    RegistryHive::Value entry;
    entry.name = valueName;
    entry.type = RegistryHive::Type::Dword;
    entry.dword = value;
    return writeValue(root, keyPath, std::move(entry));
}

bool Registry::deleteValue(RootKey root, std::string_view keyPath, std::string_view valueName)
{
    if (storeFor(root, keyPath) == Store::Winlogon)
        return WinlogonStore::deleteValue(valueName);
    // This test must come before the one for existence: an empty path does not exist either, so in
    // the other order a root without a hive path would report a successful deletion.
    if (HiveFile::path(root).empty())
        return false;
    if (!hiveExists(root))
        return true;
    // The name is copied into a string for the same reason as the parts: the function may outlive
    // this call.
    return changeHive(root, [parts = RegistryHive::splitPath(keyPath), name = std::string(valueName)](
                                RegistryHive& hive) { return hive.removeValue(parts, name); });
}

bool Registry::deleteKey(RootKey root, std::string_view keyPath)
{
    const std::vector<std::string> parts = RegistryHive::splitPath(keyPath);
    // The root key itself cannot be deleted.
    if (parts.empty())
        return false;
    if (storeFor(root, keyPath) == Store::Winlogon)
        return WinlogonStore::deleteKey();
    if (HiveFile::path(root).empty())
        return false;
    if (!hiveExists(root))
        return true;
    return changeHive(root, [parts](RegistryHive& hive) { return hive.removeKey(parts); });
}

std::vector<std::string> Registry::subKeys(RootKey root, std::string_view keyPath)
{
    const std::optional<RegistryHive> hive = HiveFile::load(root);
    return hive ? hive->subKeys(RegistryHive::splitPath(keyPath)) : std::vector<std::string>();
}

std::filesystem::path Registry::hiveFile(RootKey root)
{
    return HiveFile::path(root);
}

} // namespace korvale::platform
