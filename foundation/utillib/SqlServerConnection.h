#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/SqlLoginProbe.h"

namespace korvale::foundation::bkUtilLib {

/// Connection settings for one SQL Server instance, kept in the registry under a key the caller
/// names, and the check whether that instance answers a login. The password never leaves the
/// registry and this object: it is not logged, traced or shown.
class SqlServerConnection final {
public:
    enum class Authentication : std::int32_t { Integrated = 0, SqlServer = 1 };

    bool ConnectionEnabled() const { return m_enabled; }
    void SetConnectionEnabled(bool enabled) { m_enabled = enabled; }

    /// Reads the settings stored under Root\KeyPath; false when nothing usable is stored there.
    bool LoadSettings(std::int32_t root, std::string_view keyPath);
    /// Stores the settings under Root\KeyPath; false when they could not be written.
    bool SaveSettings(std::int32_t root, std::string_view keyPath) const;
    /// True when a login to the instance (the stored one when Instance is empty) completes within
    /// TimeoutSeconds.
    bool TestConnection(std::string_view instance, std::int32_t timeoutSeconds, bool useStoredCredentials) const;
    /// The login attempt TestConnection makes, with how it ended (why it failed).
    platform::SqlLoginProbe::Outcome ProbeConnection(std::string_view instance, std::int32_t timeoutSeconds,
                                                     bool useStoredCredentials) const;
    /// True when a usable instance text is set (HOST, HOST\INSTANCE or HOST,PORT).
    bool IsConfigured() const;
    /// The instance text.
    const std::string& ServerInstance() const { return m_instance; }
    void SetServerInstance(std::string instance) { m_instance = std::move(instance); }
    Authentication authentication() const { return m_authentication; }
    void setAuthentication(Authentication a) { m_authentication = a; }
    const std::string& userName() const { return m_user; }
    void setUserName(std::string user) { m_user = std::move(user); }
    /// Sets the password; there is deliberately no getter for display.
    void setPassword(std::string password) { m_password = std::move(password); }
    /// Whether a password is set (the dialog shows that one is kept, never the text).
    bool hasPassword() const { return !m_password.empty(); }
    /// Shows the settings dialog; true when the user confirmed it.
    bool EditSettings(std::int32_t owner);

    /// The GUI that shows the settings dialog on a connection; a GUI program installs one (the
    /// core links no widgets). Without one, EditSettings reports "not confirmed".
    using Editor = std::function<bool(SqlServerConnection& connection, std::int32_t owner)>;
    static void SetEditor(Editor editor);

private:
    bool m_enabled = false;
    std::string m_instance;
    Authentication m_authentication = Authentication::SqlServer;
    std::string m_user;
    std::string m_password;
};

} // namespace korvale::foundation::bkUtilLib
