/*
 * Splits one registry key between two places: the display manager's setting and the LocalMachine
 * hive. The switch is read from the manager; the user name comes from the manager while automatic
 * logon is on and from the hive otherwise. A write to either starts from current(), alters one
 * field and goes through apply(), which writes the manager first and the hive second. A written
 * password is dropped, and other values go straight to the hive. Only the split key path is
 * cached, so each call reads the state afresh.
 */
#include "platform/WinlogonStore.h"

#include <system_error>
#include <vector>

#include "platform/CaseFold.h"
#include "platform/HiveFile.h"
#include "platform/TextScan.h"

namespace korvale::platform {

namespace {

using Result = DisplayManagerBridge::Result;
using Failure = DisplayManagerBridge::Failure;

const std::vector<std::string>& keyParts()
{
    static const std::vector<std::string> parts = RegistryHive::splitPath(WinlogonStore::kKeyPath);
    return parts;
}

bool is(std::string_view valueName, std::string_view name)
{
    return CaseFold::equal(valueName, name);
}

// A hive that did not load reads like one without the value. The result is used only while the
// hive is alive, so callers hold the hive or copy the data out.
const RegistryHive::Value* stored(const std::optional<RegistryHive>& hive, std::string_view name)
{
    return hive ? hive->findValue(keyParts(), name) : nullptr;
}

std::optional<std::string> storedText(const std::optional<RegistryHive>& hive, std::string_view name)
{
    const RegistryHive::Value* value = stored(hive, name);
    if (!value || value->type != RegistryHive::Type::Text)
        return std::nullopt;
    return value->data;
}

std::optional<std::string> storedText(std::string_view name)
{
    return storedText(HiveFile::load(RootKey::LocalMachine), name);
}

// A text read as a number: blanks skipped, digits up to the first other character.
std::uint32_t leadingNumber(std::string_view text)
{
    // Text without leading digits gives 0: " 12ab" gives 12, while "yes" and an empty text give 0.
    std::uint32_t number = 0;
    std::size_t i = text.find_first_not_of(' ');
    for (; i != std::string_view::npos && i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        number = number * 10 + static_cast<std::uint32_t>(text[i] - '0');
    return number;
}

// With no display manager nothing logs anyone on, whatever the hive holds.
bool switchedOn()
{
    const std::optional<DisplayManagerBridge::Logon> logon = DisplayManagerBridge::read();
    return logon && logon->enabled;
}

// The starting point for changing one field. With the switch off the user comes from the hive, so
// switching on again picks up the stored account.
WinlogonStore::Account current()
{
    return {switchedOn(), WinlogonStore::readString("DefaultUserName").value_or(""),
            storedText("DefaultDomainName").value_or("")};
}

bool setText(RegistryHive& hive, std::string_view name, std::string_view text)
{
    RegistryHive::Value value;
    value.name = name;
    value.type = RegistryHive::Type::Text;
    value.data = text;
    return hive.setValue(keyParts(), std::move(value));
}

bool removeStored(std::string_view name)
{
    // With no hive file there is nothing to remove, so this succeeds without starting a change.
    // The error_code overload keeps exists() from throwing.
    std::error_code ec;
    if (!std::filesystem::exists(HiveFile::path(RootKey::LocalMachine), ec))
        return true;
    return HiveFile::change(RootKey::LocalMachine,
                            [&](RegistryHive& hive) { return hive.removeValue(keyParts(), name); });
}

} // namespace

bool WinlogonStore::domainRefused(std::string_view domain)
{
    return TextScan::hasControl(domain);
}

DisplayManagerBridge::Result WinlogonStore::apply(const Account& account)
{
    // Both checks come before any write, so a refused account leaves the manager and the hive as
    // they were.
    if (DisplayManagerBridge::checkAccount(account.user, account.enabled) != DisplayManagerBridge::AccountProblem::None
        || domainRefused(account.domain))
        return {Failure::RefusedAccount, {}};
    const std::optional<DisplayManagerBridge::Logon> before = DisplayManagerBridge::read();
    if (!before && account.enabled)
        return {Failure::NoManager, {}};
    // The manager's one file decides who is logged on, so it goes first: a kill before the hive is
    // written leaves the chosen switch and account in force, only the hive's copy behind.
    if (before)
        if (const Result written = DisplayManagerBridge::write({account.enabled, account.user}); !written.ok())
            return written;
    const bool stored = HiveFile::change(RootKey::LocalMachine, [&](RegistryHive& hive) {
        // In the lines below setText stands left of || so that it runs whatever the earlier calls
        // returned; the other order would skip the later values after the first change.
        bool changed = setText(hive, "AutoAdminLogon", account.enabled ? "1" : "0");
        changed = setText(hive, "DefaultUserName", account.user) || changed;
        changed = setText(hive, "DefaultDomainName", account.domain) || changed;
        // Display managers need no password: any kept from before goes.
        return hive.removeValue(keyParts(), "DefaultPassword") || changed;
    });
    // The manager already has the new setting here, so its old one is put back to keep the two in
    // step.
    if (!stored) {
        if (before)
            DisplayManagerBridge::write(*before);
        return {Failure::CannotWrite, HiveFile::path(RootKey::LocalMachine)};
    }
    return {};
}

std::optional<std::string> WinlogonStore::readString(std::string_view valueName)
{
    if (is(valueName, "AutoAdminLogon"))
        return std::string(switchedOn() ? "1" : "0");
    // Never kept, so never read back.
    if (is(valueName, "DefaultPassword"))
        return std::nullopt;
    const bool user = is(valueName, "DefaultUserName");
    if (user || is(valueName, "DefaultDomainName"))
        if (const auto logon = DisplayManagerBridge::read(); logon && logon->enabled) {
            if (user)
                return logon->user;
            // The stored domain is that of the stored account, read from the same hive; another
            // account's is not known.
            const std::optional<RegistryHive> hive = HiveFile::load(RootKey::LocalMachine);
            // With "ann" in the hive and "bob" in the manager the domain is withheld. With no
            // stored account nothing contradicts it, and it is returned.
            if (const auto account = storedText(hive, "DefaultUserName"); account && *account != logon->user)
                return std::nullopt;
            return storedText(hive, valueName);
        }
    return storedText(valueName);
}

std::optional<std::uint32_t> WinlogonStore::readDword(std::string_view valueName)
{
    if (is(valueName, "AutoAdminLogon"))
        return switchedOn() ? 1u : 0u;
    const std::optional<RegistryHive> hive = HiveFile::load(RootKey::LocalMachine);
    const RegistryHive::Value* value = stored(hive, valueName);
    if (!value || value->type != RegistryHive::Type::Dword)
        return std::nullopt;
    return value->dword;
}

bool WinlogonStore::writeString(std::string_view valueName, std::string_view value)
{
    if (is(valueName, "DefaultPassword"))
        return removeStored(valueName);
    if (is(valueName, "AutoAdminLogon") || is(valueName, "DefaultUserName")) {
        // Writing "0" to the switch keeps the user, and writing a user keeps the switch as it is.
        Account account = current();
        if (is(valueName, "AutoAdminLogon"))
            account.enabled = leadingNumber(value) != 0;
        else
            account.user = value;
        return apply(account).ok();
    }
    return HiveFile::change(RootKey::LocalMachine, [&](RegistryHive& hive) { return setText(hive, valueName, value); });
}

bool WinlogonStore::writeDword(std::string_view valueName, std::uint32_t value)
{
    // These names follow writeString's rules: 1 for the switch becomes "1" and turns it on, and a
    // numeric password is dropped too.
    if (is(valueName, "AutoAdminLogon") || is(valueName, "DefaultUserName") || is(valueName, "DefaultPassword"))
        return writeString(valueName, std::to_string(value));
    RegistryHive::Value entry;
    entry.name = valueName;
    entry.type = RegistryHive::Type::Dword;
    entry.dword = value;
    return HiveFile::change(RootKey::LocalMachine,
                            [&](RegistryHive& hive) { return hive.setValue(keyParts(), std::move(entry)); });
}

bool WinlogonStore::deleteValue(std::string_view valueName)
{
    // apply() comes first because it writes these values into the hive again, the switch as "0" or
    // the user as an empty text; removing before it would bring the value back.
    if (is(valueName, "AutoAdminLogon") || is(valueName, "DefaultUserName")) {
        Account account = current();
        account.enabled = false;
        if (is(valueName, "DefaultUserName"))
            account.user.clear();
        if (!apply(account).ok())
            return false;
    }
    return removeStored(valueName);
}

bool WinlogonStore::deleteKey()
{
    // If the manager cannot be switched off the key stays, so a logon still in force keeps its
    // stored values.
    if (switchedOn() && !DisplayManagerBridge::write({false, {}}).ok())
        return false;
    std::error_code ec;
    if (!std::filesystem::exists(HiveFile::path(RootKey::LocalMachine), ec))
        return true;
    return HiveFile::change(RootKey::LocalMachine, [](RegistryHive& hive) { return hive.removeKey(keyParts()); });
}

} // namespace korvale::platform
