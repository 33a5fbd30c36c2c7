#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/RootKey.h"

namespace platform {

/// Windows' automatic-logon values carried to the display manager that logs users on here
/// (LightDM, GDM or SDDM): reading gives what the manager will do, writing changes its
/// configuration. Linux display managers need no password, so none is ever stored.
class DisplayManagerBridge final {
public:
    DisplayManagerBridge() = delete;

    enum class Manager { None, LightDM, GDM, SDDM };

    /// What the display manager does at start: log user on, or show its greeter.
    struct Logon {
        bool enabled = false;
        std::string user;
    };

    /// The folder the manager's /etc lies in: $KORVALE_DISPLAY_MANAGER_ROOT, or / when unset.
    static std::filesystem::path configRoot();
    /// The display manager configured under the root; None when there is none we know.
    static Manager detect();
    /// The automatic logon the manager will do; nothing when there is no manager.
    static std::optional<Logon> read();
    /// Replaces the manager's automatic-logon configuration as a whole file or not at all; false
    /// when there is no manager, the configuration cannot be written, or the manager refuses the
    /// account (LightDM and GDM never log root on automatically).
    static bool write(const Logon& logon);

    /// Whether a registry value is one of the automatic-logon values the bridge looks after.
    static bool isLogonValue(RootKey root, std::string_view keyPath, std::string_view valueName);
};

} // namespace platform
