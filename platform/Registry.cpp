#include "platform/Registry.h"

#include <functional>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/CaseFold.h"
#include "platform/DisplayManagerBridge.h"
#include "platform/Environment.h"
#include "platform/RegistryHive.h"

namespace platform {

namespace {

std::string_view rootName(RootKey root)
{
    switch (root) {
    case RootKey::ClassesRoot:
        return "HKEY_CLASSES_ROOT";
    case RootKey::CurrentUser:
        return "HKEY_CURRENT_USER";
    case RootKey::LocalMachine:
        return "HKEY_LOCAL_MACHINE";
    case RootKey::Users:
        return "HKEY_USERS";
    }
    return {};
}

// The hive as it is on disk now, or nothing when there is no readable hive file.
std::optional<RegistryHive> loadHive(RootKey root)
{
    const std::filesystem::path file = Registry::hiveFile(root);
    if (file.empty())
        return std::nullopt;
    const std::optional<std::string> text = AtomicFile::read(file);
    if (!text)
        return std::nullopt;
    return RegistryHive(rootName(root), *text);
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

bool changeHive(RootKey root, const std::function<bool(RegistryHive&)>& change)
{
    const std::filesystem::path file = Registry::hiveFile(root);
    if (file.empty())
        return false;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // Hives may hold account secrets: owner-only from the start.
    return AtomicFile::update(file, 0600, [&](const std::optional<std::string>& current) -> std::optional<std::string> {
        RegistryHive hive(rootName(root), current.value_or(std::string()));
        if (!change(hive))
            return std::nullopt;
        return hive.serialize();
    });
}

bool writeValue(RootKey root, std::string_view keyPath, RegistryHive::Value value)
{
    const std::vector<std::string> parts = RegistryHive::splitPath(keyPath);
    if (!writablePath(parts))
        return false;
    return changeHive(root, [&](RegistryHive& hive) { return hive.setValue(parts, std::move(value)); });
}

// Automatic logon: the display manager, when there is one, holds the truth of AutoAdminLogon and of
// the user it logs on; the hive keeps the account (and the domain) for a later switch back on.

// A text read as a number: blanks skipped, digits up to the first other character.
std::uint32_t leadingNumber(std::string_view text)
{
    std::uint32_t number = 0;
    std::size_t i = text.find_first_not_of(' ');
    for (; i != std::string_view::npos && i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        number = number * 10 + static_cast<std::uint32_t>(text[i] - '0');
    return number;
}

const RegistryHive::Value* hiveValue(const std::optional<RegistryHive>& hive, std::string_view keyPath,
                                     std::string_view valueName)
{
    return hive ? hive->findValue(RegistryHive::splitPath(keyPath), valueName) : nullptr;
}

// Carries a changed AutoAdminLogon or user name to the display manager; nothing (removed) when
// newValue is empty. True when there is no manager or it took the change.
bool bridgeLogon(std::string_view keyPath, std::string_view valueName, const std::optional<std::string>& newValue)
{
    const bool onOff = CaseFold::equal(valueName, "AutoAdminLogon");
    if (!onOff && !CaseFold::equal(valueName, "DefaultUserName"))
        return true;
    const std::optional<DisplayManagerBridge::Logon> current = DisplayManagerBridge::read();
    if (!current)
        return true;
    const std::optional<RegistryHive> hive = loadHive(RootKey::LocalMachine);
    DisplayManagerBridge::Logon wanted = *current;
    if (const RegistryHive::Value* stored = hiveValue(hive, keyPath, "AutoAdminLogon"))
        wanted.enabled =
            stored->type == RegistryHive::Type::Dword ? stored->dword != 0 : leadingNumber(stored->data) != 0;
    if (!current->enabled)
        if (const RegistryHive::Value* stored = hiveValue(hive, keyPath, "DefaultUserName");
            stored && stored->type == RegistryHive::Type::Text)
            wanted.user = stored->data;
    if (onOff)
        wanted.enabled = newValue && leadingNumber(*newValue) != 0;
    else
        wanted.user = newValue.value_or(std::string());
    return DisplayManagerBridge::write(wanted);
}

} // namespace

std::optional<std::string> Registry::readString(RootKey root, std::string_view keyPath, std::string_view valueName)
{
    if (DisplayManagerBridge::isLogonValue(root, keyPath, valueName)) {
        // Never kept, so never read back.
        if (CaseFold::equal(valueName, "DefaultPassword"))
            return std::nullopt;
        if (const auto logon = DisplayManagerBridge::read()) {
            if (CaseFold::equal(valueName, "AutoAdminLogon"))
                return std::string(logon->enabled ? "1" : "0");
            if (CaseFold::equal(valueName, "DefaultUserName") && logon->enabled)
                return logon->user;
        }
    }
    const std::optional<RegistryHive> hive = loadHive(root);
    const RegistryHive::Value* value = hive ? hive->findValue(RegistryHive::splitPath(keyPath), valueName) : nullptr;
    if (!value || value->type != RegistryHive::Type::Text)
        return std::nullopt;
    return value->data;
}

std::optional<std::uint32_t> Registry::readDword(RootKey root, std::string_view keyPath, std::string_view valueName)
{
    const bool logonSwitch =
        DisplayManagerBridge::isLogonValue(root, keyPath, valueName) && CaseFold::equal(valueName, "AutoAdminLogon");
    if (logonSwitch)
        if (const auto logon = DisplayManagerBridge::read())
            return logon->enabled ? 1u : 0u;
    const std::optional<RegistryHive> hive = loadHive(root);
    const RegistryHive::Value* value = hive ? hive->findValue(RegistryHive::splitPath(keyPath), valueName) : nullptr;
    // Windows keeps this switch as the text "1" or "0"; it is read as the number it starts with.
    if (logonSwitch && value && value->type == RegistryHive::Type::Text)
        return leadingNumber(value->data);
    if (!value || value->type != RegistryHive::Type::Dword)
        return std::nullopt;
    return value->dword;
}

bool Registry::writeString(RootKey root, std::string_view keyPath, std::string_view valueName, std::string_view value)
{
    if (DisplayManagerBridge::isLogonValue(root, keyPath, valueName)) {
        // Display managers need no password: it is dropped, and any kept from before goes too.
        if (CaseFold::equal(valueName, "DefaultPassword"))
            return deleteValue(root, keyPath, valueName);
        if (!bridgeLogon(keyPath, valueName, std::string(value)))
            return false;
    }
    RegistryHive::Value entry;
    entry.name = valueName;
    entry.type = RegistryHive::Type::Text;
    entry.data = value;
    return writeValue(root, keyPath, std::move(entry));
}

bool Registry::writeDword(RootKey root, std::string_view keyPath, std::string_view valueName, std::uint32_t value)
{
    if (DisplayManagerBridge::isLogonValue(root, keyPath, valueName)) {
        if (CaseFold::equal(valueName, "DefaultPassword"))
            return deleteValue(root, keyPath, valueName);
        if (!bridgeLogon(keyPath, valueName, std::to_string(value)))
            return false;
    }
    RegistryHive::Value entry;
    entry.name = valueName;
    entry.type = RegistryHive::Type::Dword;
    entry.dword = value;
    return writeValue(root, keyPath, std::move(entry));
}

bool Registry::deleteValue(RootKey root, std::string_view keyPath, std::string_view valueName)
{
    if (DisplayManagerBridge::isLogonValue(root, keyPath, valueName) && !bridgeLogon(keyPath, valueName, std::nullopt))
        return false;
    const std::filesystem::path file = hiveFile(root);
    std::error_code ec;
    if (file.empty() || !std::filesystem::exists(file, ec))
        return !file.empty();
    const std::vector<std::string> parts = RegistryHive::splitPath(keyPath);
    return changeHive(root, [&](RegistryHive& hive) { return hive.removeValue(parts, valueName); });
}

bool Registry::deleteKey(RootKey root, std::string_view keyPath)
{
    const std::vector<std::string> parts = RegistryHive::splitPath(keyPath);
    // The root key itself cannot be deleted.
    if (parts.empty())
        return false;
    const std::filesystem::path file = hiveFile(root);
    std::error_code ec;
    if (file.empty() || !std::filesystem::exists(file, ec))
        return !file.empty();
    return changeHive(root, [&](RegistryHive& hive) { return hive.removeKey(parts); });
}

std::vector<std::string> Registry::subKeys(RootKey root, std::string_view keyPath)
{
    const std::optional<RegistryHive> hive = loadHive(root);
    return hive ? hive->subKeys(RegistryHive::splitPath(keyPath)) : std::vector<std::string>();
}

std::filesystem::path Registry::hiveFile(RootKey root)
{
    const std::string_view name = rootName(root);
    if (name.empty())
        return {};
    return Environment::prefix() / "registry" / (std::string(name) + ".reg");
}

} // namespace platform
