#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korvale::platform {

/// Automatic logon as the display manager that logs users on here (LightDM, GDM or SDDM) does it:
/// reading gives what the manager will do, reading its files as it does; writing changes its
/// configuration. Linux display managers need no password, so none is ever stored.
class DisplayManagerBridge final {
public:
    DisplayManagerBridge() = delete;

    enum class Manager { None, LightDM, GDM, SDDM };

    /// What the display manager does at start: log user on, or show its greeter.
    struct Logon {
        bool enabled = false;
        std::string user;
        bool operator==(const Logon&) const = default;
    };

    /// Why an account cannot be logged on automatically.
    enum class AccountProblem { None, Empty, Root, ControlCharacter, TooLong };
    /// The longest login name, in bytes, that the system's records hold (utmp's user field).
    static constexpr std::size_t kMaxUserName = 32;

    /// Why a write changed nothing; Busy: another program holds the file's lock.
    enum class Failure { None, NoManager, RefusedAccount, CannotRead, CannotWrite, Overridden, Busy };
    /// The outcome of a write; `file` names the file that could not be read or written, or the one
    /// whose setting overrides the written one.
    struct Result {
        Failure failure = Failure::None;
        std::filesystem::path file;
        bool ok() const { return failure == Failure::None; }
    };

    /// The folder the manager's /etc lies in: $KORVALE_DISPLAY_MANAGER_ROOT, or / when unset.
    static std::filesystem::path configRoot();
    /// The display manager configured under the root; None when there is none we know.
    static Manager detect();
    /// The automatic logon the manager will do; nothing when there is no manager.
    static std::optional<Logon> read();
    /// Sets the switch and the account together, in one file replaced whole, after checking that
    /// the manager will then do exactly that; nothing is written when it would not.
    static Result write(const Logon& logon);
    /// Whether an account name can be logged on automatically; an empty one only while off.
    static AccountProblem checkAccount(std::string_view user, bool enabled);
};

} // namespace korvale::platform
