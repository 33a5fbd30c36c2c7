// The agent's own parts, in process: how it reads its command line and one SQL Server attempt.
#include "agent/frmMain.h"

#include <chrono>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "foundation/CSettings.h"
#include "foundation/utillib/bkUtilLib.h"
#include "tests/support/FreeTdsSandbox.h"
#include "tests/support/TdsResponder.h"
#include "tests/support/TempPrefix.h"

namespace {

using korvale::agent::frmMain;
using namespace std::chrono_literals;

struct ReadCase {
    const char* commandLine;
    std::int32_t replyPort;
    std::int32_t testType;
    bool primary;
    const char* data;
};

std::ostream& operator<<(std::ostream& out, const ReadCase& c)
{
    return out << '[' << c.commandLine << ']';
}

class AgentCommandLine : public testing::TestWithParam<ReadCase> { };

TEST_P(AgentCommandLine, readsReplyPortTestTypePrimaryAndData)
{
    const ReadCase& c = GetParam();
    const frmMain::Parameters read = frmMain::ReadParameters(c.commandLine);
    EXPECT_EQ(read.ReplyPort, c.replyPort);
    EXPECT_EQ(read.TestType, c.testType);
    EXPECT_EQ(read.Primary, c.primary);
    EXPECT_EQ(read.Data, c.data);
}

INSTANTIATE_TEST_SUITE_P(Lines, AgentCommandLine,
    testing::Values(
        // As Korvale writes it.
        ReadCase{"ReplyPort=8925 TestType=1 Primary=1 Data=C:\\Data", 8925, 1, true, "C:\\Data"},
        ReadCase{"ReplyPort=8925 TestType=1 Primary=0 Data=\"\\\\server\\my share\\a b\"", 8925, 1, false,
            "\\\\server\\my share\\a b"},
        // Keys in any order and letter case.
        ReadCase{"dAtA=x primary=1 TESTTYPE=2 replyport=8926", 8926, 2, true, "x"},
        // A key counts only at the start or after a blank.
        ReadCase{"XReplyPort=1 ReplyPort=8925 TestType=3", 8925, 3, false, ""},
        ReadCase{"Data=\"TestType=5\" TestType=1 ReplyPort=9", 9, 1, false, "TestType=5"},
        ReadCase{"ReplyPort =8925 TestType= 4", 0, 0, false, ""},
        // An unquoted value ends at a blank; a quoted one at the next quote or the end.
        ReadCase{"Data=C:\\My Documents ReplyPort=1", 1, 0, false, "C:\\My"},
        ReadCase{"ReplyPort=2 Data=\"C:\\open quote", 2, 0, false, "C:\\open quote"},
        ReadCase{"ReplyPort=2 Data=\"\" TestType=4", 2, 4, false, ""},
        ReadCase{"ReplyPort=2 Data=", 2, 0, false, ""},
        // Missing keys: no port, the ping test, the alternate sequence, no data.
        ReadCase{"", 0, 0, false, ""},
        ReadCase{"Data=only", 0, 0, false, "only"},
        // Leading numbers, rounded half to even.
        ReadCase{"ReplyPort=8925.5 TestType=6.5", 8926, 6, false, ""},
        ReadCase{"ReplyPort=8924.5 TestType=7.5", 8924, 8, false, ""},
        ReadCase{"ReplyPort=8925.49999 TestType=2.50001", 8925, 3, false, ""},
        ReadCase{"ReplyPort=+8925 TestType=-2.5", 8925, -2, false, ""},
        ReadCase{"ReplyPort=8925abc TestType=-3.5", 8925, -4, false, ""},
        ReadCase{"ReplyPort=abc TestType=.5", 0, 0, false, ""},
        ReadCase{"ReplyPort=99999999999 TestType=2147483647.5", 0, 0, false, ""},
        ReadCase{"ReplyPort=1 TestType=-2147483648", 1, -2147483647 - 1, false, ""},
        // Primary is the number 1, whatever its spelling; anything else is the alternate sequence.
        ReadCase{"Primary=01", 0, 0, true, ""},
        ReadCase{"Primary=1.0", 0, 0, true, ""},
        ReadCase{"Primary=1x", 0, 0, true, ""},
        ReadCase{"Primary=2", 0, 0, false, ""},
        ReadCase{"Primary=1.5", 0, 0, false, ""},
        ReadCase{"Primary=yes", 0, 0, false, ""}));

class SqlServerAttempt : public testing::Test {
protected:
    static void store(bool primary, const std::string& instance)
    {
        bkUtilLib::SqlServerConnection connection;
        connection.SetConnectionEnabled(true);
        connection.SetServerInstance(instance);
        connection.setUserName("korvale");
        connection.setPassword("s3cret");
        ASSERT_TRUE(connection.SaveSettings(bkUtilLib::HKEY_LOCAL_MACHINE,
            std::string(CSettings::KeyPath) + (primary ? "\\Primary" : "\\Secondary")));
    }

    static std::string instanceOf(const testsupport::TdsResponder& server)
    {
        return server.address() + "," + std::to_string(server.port());
    }

    testsupport::TempPrefix m_prefix;
    testsupport::FreeTdsSandbox m_sandbox;
};

TEST_F(SqlServerAttempt, usesTheConnectionSettingsOfItsOwnSequence)
{
    testsupport::TdsResponder server(testsupport::TdsResponder::Mode::Accept);
    server.requireCredentials("korvale", "s3cret");
    store(false, instanceOf(server));

    EXPECT_TRUE(frmMain::CheckSqlServerInstance(false));
    EXPECT_FALSE(frmMain::CheckSqlServerInstance(true));
    ASSERT_EQ(server.logins().size(), 1u);
    EXPECT_EQ(server.logins().front().userName, "korvale");
}

TEST_F(SqlServerAttempt, failsWhenTheLoginIsRefused)
{
    testsupport::TdsResponder server(testsupport::TdsResponder::Mode::Refuse);
    store(true, instanceOf(server));

    EXPECT_FALSE(frmMain::CheckSqlServerInstance(true));
    EXPECT_EQ(server.logins().size(), 1u);
}

TEST_F(SqlServerAttempt, givesUpOnASilentServerAfterItsLoginTimeout)
{
    testsupport::TdsResponder server(testsupport::TdsResponder::Mode::Silent);
    store(true, instanceOf(server));

    const auto start = std::chrono::steady_clock::now();
    auto attempt = std::async(std::launch::async, [] { return frmMain::CheckSqlServerInstance(true); });
    ASSERT_EQ(attempt.wait_for(30s), std::future_status::ready) << "the attempt did not end";
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(attempt.get());
    // The 15-second login time-out, neither cut short nor left to run on.
    EXPECT_GE(took, 14s);
    EXPECT_LE(took, 15s + 3s);
}

} // namespace
