/*
 * Takes a connection object along its whole path: fields are set, saved under a registry key,
 * loaded into another object and used to log in to a local responder. The login is what proves a
 * password, since a responder told to require credentials accepts only the matching pair. Registry
 * values are also read directly, to check where and how they are stored and not just that loading
 * mirrors saving.
 */
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "foundation/CSettings.h"
#include "foundation/utillib/SqlServerConnection.h"
#include "foundation/utillib/bkUtilLib.h"
#include "platform/Registry.h"
#include "tests/support/FreeTdsSandbox.h"
#include "tests/support/TdsResponder.h"
#include "tests/support/TempPrefix.h"

using namespace korvale;

namespace {

using foundation::bkUtilLib::SqlServerConnection;
using platform::Registry;
using platform::RootKey;
using testsupport::TdsResponder;

// Both paths are computed before main runs, and so before any fixture exists. The first test also
// spells the primary path out, so a change in what SqlServerKeyPath returns is noticed.
const std::string PrimaryKey = foundation::CSettings::SqlServerKeyPath(true);
const std::string SecondaryKey = foundation::CSettings::SqlServerKeyPath(false);

class SqlServerConnectionTest : public testing::Test {
protected:
    // Leaves the enabled flag alone; a test that needs it on sets it on the returned object.
    static SqlServerConnection connection(const std::string& instance, const std::string& user,
                                          const std::string& password)
    {
        SqlServerConnection c;
        c.SetServerInstance(instance);
        c.setAuthentication(SqlServerConnection::Authentication::SqlServer);
        c.setUserName(user);
        c.setPassword(password);
        return c;
    }

    // SQL Server's notation puts a comma, not a colon, between address and port.
    static std::string instanceOf(const TdsResponder& server)
    {
        return server.address() + ',' + std::to_string(server.port());
    }

    // Members are destroyed in reverse order, so the sandbox goes before the prefix does.
    testsupport::TempPrefix m_prefix;
    testsupport::FreeTdsSandbox m_sandbox;
};

TEST_F(SqlServerConnectionTest, settingsRoundTripThroughTheMachineRegistryPerSequence)
{
    TdsResponder server(TdsResponder::Mode::Accept);
    server.requireCredentials("korvale", "pr1mary!");

    // The two objects differ in instance, user, password and enabled flag, so a mix-up between the
    // two keys shows in the values loaded below.
    SqlServerConnection primary = connection(instanceOf(server), "korvale", "pr1mary!");
    primary.SetConnectionEnabled(true);
    SqlServerConnection secondary = connection("SQLSERVER\\InstanceName", "other", "sec0ndary");
    ASSERT_TRUE(primary.SaveSettings(foundation::bkUtilLib::HKEY_LOCAL_MACHINE, PrimaryKey));
    ASSERT_TRUE(secondary.SaveSettings(foundation::bkUtilLib::HKEY_LOCAL_MACHINE, SecondaryKey));

    SqlServerConnection loaded;
    EXPECT_TRUE(loaded.LoadSettings(foundation::bkUtilLib::HKEY_LOCAL_MACHINE, PrimaryKey));
    EXPECT_EQ(loaded.ServerInstance(), instanceOf(server));
    EXPECT_TRUE(loaded.ConnectionEnabled());
    EXPECT_EQ(loaded.authentication(), SqlServerConnection::Authentication::SqlServer);
    EXPECT_EQ(loaded.userName(), "korvale");
    // The stored password came back: only it logs in.
    EXPECT_TRUE(loaded.TestConnection("", 5, true));

    // Loads into the object that already holds the primary settings. The enabled flag must fall
    // from true to false, which shows that a load replaces old values instead of adding to them.
    EXPECT_TRUE(loaded.LoadSettings(foundation::bkUtilLib::HKEY_LOCAL_MACHINE, SecondaryKey));
    EXPECT_EQ(loaded.ServerInstance(), "SQLSERVER\\InstanceName");
    EXPECT_FALSE(loaded.ConnectionEnabled());
    EXPECT_EQ(loaded.userName(), "other");

    // Stored where the rest of the program and other processes find them, in an owner-only hive.
    EXPECT_EQ(Registry::readString(RootKey::LocalMachine, "software\\brenmark\\korvale v1\\primary", "ServerInstance"),
              instanceOf(server));
    EXPECT_EQ(Registry::readDword(RootKey::LocalMachine, PrimaryKey, "Enabled"), 1u);
    struct stat info {};
    // Asserted, because after a failed stat the mode checked next would mean nothing.
    ASSERT_EQ(stat(Registry::hiveFile(RootKey::LocalMachine).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SqlServerConnectionTest, keyWithNothingStoredLeavesTheObjectUnconfigured)
{
    // The object starts out filled, so the empty values expected below show that a load finding
    // nothing clears the fields as well as returning false.
    SqlServerConnection c = connection("SQLSERVER", "korvale", "pw");
    c.SetConnectionEnabled(true);
    EXPECT_FALSE(
        c.LoadSettings(foundation::bkUtilLib::HKEY_LOCAL_MACHINE, "Orvanta v3\\Profiles\\Profile1\\File Locations"));
    EXPECT_FALSE(c.IsConfigured());
    EXPECT_EQ(c.ServerInstance(), "");
    EXPECT_FALSE(c.ConnectionEnabled());
    EXPECT_EQ(c.userName(), "");
}

TEST_F(SqlServerConnectionTest, integratedSettingsKeepNoPassword)
{
    SqlServerConnection c = connection("SQLSERVER", "korvale", "old-secret");
    ASSERT_TRUE(c.SaveSettings(foundation::bkUtilLib::HKEY_LOCAL_MACHINE, PrimaryKey));
    // Makes sure that the first save did store a password. Without this, its absence after the
    // second save would prove nothing.
    ASSERT_TRUE(Registry::readString(RootKey::LocalMachine, PrimaryKey, "Password"));

    // The object is still the one given a password, and it saves to the same key, so saving has to
    // delete the stored value and not merely skip writing it.
    c.setAuthentication(SqlServerConnection::Authentication::Integrated);
    ASSERT_TRUE(c.SaveSettings(foundation::bkUtilLib::HKEY_LOCAL_MACHINE, PrimaryKey));
    EXPECT_FALSE(Registry::readString(RootKey::LocalMachine, PrimaryKey, "Password"));
    SqlServerConnection loaded;
    EXPECT_TRUE(loaded.LoadSettings(foundation::bkUtilLib::HKEY_LOCAL_MACHINE, PrimaryKey));
    EXPECT_EQ(loaded.authentication(), SqlServerConnection::Authentication::Integrated);
}

// Neither side of the backslash may be empty, and blanks alone do not count as a name. After a
// comma a usable port number is needed: 1433 passes, while 0, 70000 and a word fail.
TEST_F(SqlServerConnectionTest, isConfiguredOnlyForUsableInstanceTexts)
{
    struct Case {
        const char* instance;
        bool configured;
    };
    // clang-format off
    const Case cases[] = {
        {"SQLSERVER", true},
        {"SQLSERVER\\InstanceName", true},
        {"db.example.org,1433", true},
        {"", false},
        {"   ", false},
        {"SQLSERVER\\", false},
        {"\\InstanceName", false},
        {"SQLSERVER,0", false},
        {"SQLSERVER,70000", false},
        {"SQLSERVER,port", false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SqlServerConnection connection;
        connection.SetServerInstance(c.instance);
        EXPECT_EQ(connection.IsConfigured(), c.configured) << '"' << c.instance << '"';
    }
}

TEST_F(SqlServerConnectionTest, testConnectionIsTrueOnlyWhenTheLoginCompletes)
{
    TdsResponder accepting(TdsResponder::Mode::Accept);
    accepting.requireCredentials("korvale", "right");
    TdsResponder refusing(TdsResponder::Mode::Refuse);

    // An empty first argument means the stored instance, and the last argument says whether the
    // stored credentials are used. The checks change one of these at a time, starting from a login
    // that works, so each failure has a single cause.
    SqlServerConnection c = connection(instanceOf(accepting), "korvale", "right");
    EXPECT_TRUE(c.TestConnection("", 5, true));
    // An instance given to the call is tried instead of the stored one.
    EXPECT_FALSE(c.TestConnection(instanceOf(refusing), 5, true));
    // Without the stored credentials the login is integrated, which has no Kerberos ticket here.
    EXPECT_FALSE(c.TestConnection("", 5, false));

    c.setPassword("wrong");
    EXPECT_FALSE(c.TestConnection("", 5, true));
    // With neither a stored instance nor one in the call there is nothing to connect to, and the
    // result is false.
    c.SetServerInstance("");
    EXPECT_FALSE(c.TestConnection("", 5, true));
}

// The call must report false and leave the instance as it was, so a caller does not take it for an
// accepted change.
TEST_F(SqlServerConnectionTest, editSettingsDoesNotPretendToConfirm)
{
    SqlServerConnection c = connection("SQLSERVER", "korvale", "pw");
    EXPECT_FALSE(c.EditSettings(0));
    EXPECT_EQ(c.ServerInstance(), "SQLSERVER");
}

} // namespace
