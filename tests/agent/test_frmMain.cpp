// The agent's own parts, in process: one SQL Server attempt with the settings of its sequence.
#include <chrono>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "agent/frmMain.h"
#include "tests/agent/SqlServerSettings.h"
#include "tests/support/FreeTdsSandbox.h"
#include "tests/support/TdsResponder.h"
#include "tests/support/TempPrefix.h"

using namespace korvale;

namespace {

using agent::frmMain;
using namespace std::chrono_literals;

// Both members are built anew for each test, the prefix before the sandbox, and are destroyed in
// the opposite order.
class SqlServerAttempt : public testing::Test {
protected:
    // SQL Server writes an instance on a given port as the host, a comma and the port, not with a
    // colon.
    static std::string instanceOf(const testsupport::TdsResponder& server)
    {
        return server.address() + "," + std::to_string(server.port());
    }

    testsupport::TempPrefix m_prefix;
    testsupport::FreeTdsSandbox m_sandbox;
};

// Settings are stored for the false sequence only, so the attempt for true has to fail, and
// without a login at this server: the count stays at one.
TEST_F(SqlServerAttempt, usesTheConnectionSettingsOfItsOwnSequence)
{
    testsupport::TdsResponder server(testsupport::TdsResponder::Mode::Accept);
    server.requireCredentials("korvale", "s3cret");
    ASSERT_TRUE(agenttest::storeSqlServer(false, instanceOf(server)));

    EXPECT_TRUE(frmMain::CheckSqlServerInstance(false));
    EXPECT_FALSE(frmMain::CheckSqlServerInstance(true));
    ASSERT_EQ(server.logins().size(), 1u);
    EXPECT_EQ(server.logins().front().userName, "korvale");
}

TEST_F(SqlServerAttempt, failsWhenTheLoginIsRefused)
{
    testsupport::TdsResponder server(testsupport::TdsResponder::Mode::Refuse);
    ASSERT_TRUE(agenttest::storeSqlServer(true, instanceOf(server)));

    EXPECT_FALSE(frmMain::CheckSqlServerInstance(true));
    // One login shows that the attempt did reach the server, failed because of the refusal and was
    // not repeated.
    EXPECT_EQ(server.logins().size(), 1u);
}

TEST_F(SqlServerAttempt, givesUpOnASilentServerAfterItsLoginTimeout)
{
    testsupport::TdsResponder server(testsupport::TdsResponder::Mode::Silent);
    ASSERT_TRUE(agenttest::storeSqlServer(true, instanceOf(server)));

    const auto start = std::chrono::steady_clock::now();
    // Run on another thread so that the wait below can report an attempt that hangs.
    auto attempt = std::async(std::launch::async, [] { return frmMain::CheckSqlServerInstance(true); });
    ASSERT_EQ(attempt.wait_for(30s), std::future_status::ready) << "the attempt did not end";
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(attempt.get());
    // The 15-second login time-out, neither cut short nor left to run on.
    EXPECT_GE(took, 14s);
    // Three seconds of slack for a busy machine: an end after 16 seconds passes, one after 19 does
    // not.
    EXPECT_LE(took, 15s + 3s);
}

} // namespace
