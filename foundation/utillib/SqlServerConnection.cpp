/*
 * Moves one connection's settings between the registry and this object, and tries a login with
 * them. LoadSettings and SaveSettings use the same value names and accept only the roots that
 * rootKey knows. ProbeConnection builds the login request from the stored fields, and
 * TestConnection reduces its outcome to yes or no. EditSettings hands the object to an editor
 * shared by the whole process, which a program sets beforehand through SetEditor.
 */
#include "foundation/utillib/SqlServerConnection.h"

#include <chrono>
#include <optional>

#include "platform/Environment.h"
#include "platform/Registry.h"
#include "platform/RootKey.h"
#include "platform/SqlLoginProbe.h"

namespace korvale::foundation::bkUtilLib {

namespace {

constexpr std::string_view InstanceValue = "ServerInstance";
constexpr std::string_view EnabledValue = "Enabled";
constexpr std::string_view AuthenticationValue = "Authentication";
constexpr std::string_view UserNameValue = "UserName";
constexpr std::string_view PasswordValue = "Password";

// Callers pass the root as a signed number; going through uint32 keeps its bits. A number outside
// the four listed roots gives nullopt, which makes loading and saving stop before they touch the
// registry.
std::optional<platform::RootKey> rootKey(std::int32_t root)
{
    const auto key = static_cast<platform::RootKey>(static_cast<std::uint32_t>(root));
    switch (key) {
    case platform::RootKey::ClassesRoot:
    case platform::RootKey::CurrentUser:
    case platform::RootKey::LocalMachine:
    case platform::RootKey::Users:
        return key;
    }
    return std::nullopt;
}

} // namespace

bool SqlServerConnection::LoadSettings(std::int32_t root, std::string_view keyPath)
{
    // Whatever this object held before, it now describes what is stored there (or nothing).
    m_enabled = false;
    // Clearing comes before the root check, so even a rejected root leaves no earlier instance,
    // user or password behind. A value missing from the registry keeps the default set here.
    m_instance.clear();
    m_authentication = Authentication::SqlServer;
    m_user.clear();
    m_password.clear();

    const auto key = rootKey(root);
    if (!key)
        return false;
    using platform::Registry;
    if (auto instance = Registry::readString(*key, keyPath, InstanceValue))
        m_instance = std::move(*instance);
    if (const auto enabled = Registry::readDword(*key, keyPath, EnabledValue))
        m_enabled = *enabled != 0;
    // Only a stored 0 selects Integrated; 1, any other number or a missing value means SqlServer.
    if (const auto authentication = Registry::readDword(*key, keyPath, AuthenticationValue))
        m_authentication = *authentication == 0 ? Authentication::Integrated : Authentication::SqlServer;
    if (auto user = Registry::readString(*key, keyPath, UserNameValue))
        m_user = std::move(*user);
    if (auto password = Registry::readString(*key, keyPath, PasswordValue))
        m_password = std::move(*password);
    // Success depends on the instance text alone: a missing user, password or enabled flag does
    // not make the load fail.
    return IsConfigured();
}

bool SqlServerConnection::SaveSettings(std::int32_t root, std::string_view keyPath) const
{
    const auto key = rootKey(root);
    if (!key)
        return false;
    using platform::Registry;
    bool written = Registry::writeString(*key, keyPath, InstanceValue, m_instance);
    // The write stands left of "written", so it runs even after an earlier one failed. With the
    // operands swapped, && would skip every write after the first failure. One failure still makes
    // the final result false, though the other values may have been stored.
    written = Registry::writeDword(*key, keyPath, EnabledValue, m_enabled ? 1u : 0u) && written;
    written = Registry::writeDword(*key, keyPath, AuthenticationValue, static_cast<std::uint32_t>(m_authentication))
              && written;
    written = Registry::writeString(*key, keyPath, UserNameValue, m_user) && written;
    // A password that is not used is not kept on disk.
    if (m_authentication == Authentication::SqlServer && !m_password.empty())
        written = Registry::writeString(*key, keyPath, PasswordValue, m_password) && written;
    else
        written = Registry::deleteValue(*key, keyPath, PasswordValue) && written;
    return written;
}

bool SqlServerConnection::TestConnection(std::string_view instance, std::int32_t timeoutSeconds,
                                         bool useStoredCredentials) const
{
    // Every outcome other than LoggedIn counts as false; callers that need the reason use
    // ProbeConnection.
    return ProbeConnection(instance, timeoutSeconds, useStoredCredentials)
           == platform::SqlLoginProbe::Outcome::LoggedIn;
}

platform::SqlLoginProbe::Outcome SqlServerConnection::ProbeConnection(std::string_view instance,
                                                                      std::int32_t timeoutSeconds,
                                                                      bool useStoredCredentials) const
{
    platform::SqlLoginProbe::Request request;
    request.instance = instance.empty() ? m_instance : std::string(instance);
    // Without the stored credentials the login is the running user's own (integrated).
    if (useStoredCredentials && m_authentication == Authentication::SqlServer) {
        // Both conditions must hold before the user name and password enter the request. If the
        // caller declines the stored credentials, or the settings say Integrated, they are left
        // out of it.
        request.authentication = platform::SqlLoginProbe::Authentication::SqlServer;
        request.userName = m_user;
        request.password = m_password;
    } else {
        request.authentication = platform::SqlLoginProbe::Authentication::Integrated;
    }
    request.applicationName = platform::Environment::programName();
    request.timeout = std::chrono::seconds(timeoutSeconds);
    return platform::SqlLoginProbe::probe(request);
}

bool SqlServerConnection::IsConfigured() const
{
    return platform::SqlLoginProbe::isValidInstance(m_instance);
}

namespace {
SqlServerConnection::Editor& editorSlot()
{
    static SqlServerConnection::Editor editor;
    return editor;
}
} // namespace

void SqlServerConnection::SetEditor(Editor editor)
{
    editorSlot() = std::move(editor);
}

bool SqlServerConnection::EditSettings(std::int32_t owner)
{
    // Without a GUI there is nothing to confirm: callers then change nothing.
    const Editor editor = editorSlot();
    // The editor works on this very object, so its changes are in memory when the call returns;
    // nothing is saved here, and storing them takes a SaveSettings call. The local copy stays
    // callable even if SetEditor runs while the dialog is open.
    return editor ? editor(*this, owner) : false;
}

} // namespace korvale::foundation::bkUtilLib
