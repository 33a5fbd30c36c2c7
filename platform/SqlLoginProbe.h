#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace korvale::platform {

/// Checks whether a SQL Server instance accepts a login, through FreeTDS's db-lib.
///
/// What the caller names always wins over FreeTDS's own configuration: the protocol is pinned to
/// TDS 7.4, the port is always explicit (1433 for a plain HOST, so no `port` or `instance` from a
/// freetds.conf [global] section redirects it), and the time-outs are ours. FreeTDS still reads
/// its configuration files (FREETDSCONF, ~/.config/freetds.conf, ~/.freetds.conf,
/// /etc/freetds/freetds.conf): a section named like the host can give that host another address,
/// and [global] settings such as `encryption` apply, as with every FreeTDS client.
///
/// Integrated authentication is what FreeTDS offers on Linux: Kerberos (GSSAPI) with the running
/// user's ticket. Without a ticket the login fails cleanly; a domain account then needs a user
/// name ("DOMAIN\user", NTLM) and password with SQL Server authentication settings.
class SqlLoginProbe final {
public:
    SqlLoginProbe() = delete;

    enum class Authentication { Integrated, SqlServer };

    enum class Outcome {
        LoggedIn,        ///< the server completed the login
        LoginRefused,    ///< the server answered and refused the login
        Refused,         ///< the host refused the connection: nothing listens at that address and port
        Unreachable,     ///< no connection to the server for another reason (no route to it)
        UnknownHost,     ///< the server's name is not known
        TimedOut,        ///< no answer within the time-out
        InvalidInstance, ///< the instance text is not usable
        Failed,          ///< anything else (protocol or library failure)
    };

    struct Request {
        std::string instance; ///< HOST, HOST\INSTANCE or HOST,PORT
        Authentication authentication = Authentication::SqlServer;
        std::string userName;
        std::string password; ///< never logged or shown
        std::string applicationName = "Korvale";
        std::chrono::seconds timeout{15};
    };

    /// Extra time over the request's time-out after which a probe is given up whatever FreeTDS does.
    static constexpr std::chrono::milliseconds HardLimitMargin{1000};

    /// Attempts one login and logs out again; returns within the time-out plus HardLimitMargin.
    /// A name of the reserved "invalid" domain is unknown without asking the resolver.
    static Outcome probe(const Request& request);

    /// True for a usable instance text: HOST, HOST\INSTANCE or HOST,PORT (port 1-65535), blanks
    /// around it ignored.
    static bool isValidInstance(std::string_view instance);
    /// The server name handed to FreeTDS ("HOST:PORT" or "HOST\INSTANCE"); nothing when unusable.
    static std::optional<std::string> freetdsServerName(std::string_view instance);
};

} // namespace korvale::platform
