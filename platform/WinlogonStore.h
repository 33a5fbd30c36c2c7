#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/DisplayManagerBridge.h"

namespace korvale::platform {

/// The Winlogon key's values, where Windows keeps its automatic logon. The display manager holds
/// the switch and the account it logs on; the hive keeps the account while the switch is off, and
/// the domain. The registry hands every request for this key here whole.
class WinlogonStore final {
public:
    WinlogonStore() = delete;

    /// The key's path under HKEY_LOCAL_MACHINE.
    static constexpr std::string_view kKeyPath = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";

    /// Automatic logon as one change: the switch, the account and its domain.
    struct Account {
        bool enabled = false;
        std::string user;
        std::string domain;
    };

    /// Why the domain cannot be kept: it holds a control character.
    static bool domainRefused(std::string_view domain);

    /// Sets the switch, the account and the domain together: the display manager first, in one
    /// file, then the hive in one write; when the hive fails the manager gets its old setting back.
    /// With no display manager nothing can be switched on, and only the account is kept.
    static DisplayManagerBridge::Result apply(const Account& account);

    /// A text value; "AutoAdminLogon" is "1" only when the display manager will log someone on, and
    /// "DefaultDomainName" is not there when it was stored with another account than the one the
    /// manager logs on.
    static std::optional<std::string> readString(std::string_view valueName);
    /// A number value; "AutoAdminLogon" as 1 or 0, as readString gives it.
    static std::optional<std::uint32_t> readDword(std::string_view valueName);
    /// Writes one value; the switch and the account change the display manager's setting.
    static bool writeString(std::string_view valueName, std::string_view value);
    /// Writes one number value, as writeString does.
    static bool writeDword(std::string_view valueName, std::uint32_t value);
    /// Removes one value; removing the switch or the account switches automatic logon off.
    static bool deleteValue(std::string_view valueName);
    /// Removes the key: automatic logon off and every value gone.
    static bool deleteKey();
};

} // namespace korvale::platform
