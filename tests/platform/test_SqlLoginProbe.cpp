/*
 * Checks how the text naming a SQL Server instance becomes a FreeTDS server name, and which
 * Outcome a login attempt ends with. The names are a table of pure text conversions. The login
 * tests mostly point SqlLoginProbe::probe at a TdsResponder that accepts, refuses or stays silent,
 * and then look at the logins or connections it counted. The last test runs the responder as a
 * separate program and reads its report from a pipe. Several tests also measure the time taken,
 * since an answer that comes too late counts as a failure.
 */
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/SqlLoginProbe.h"
#include "tests/support/FreeTdsSandbox.h"
#include "tests/support/TdsResponder.h"

using namespace korvale;

namespace {

using platform::SqlLoginProbe;
using testsupport::TdsResponder;
using Outcome = SqlLoginProbe::Outcome;
using namespace std::chrono_literals;

// A host alone gets port 1433, and "host,1444" becomes "host:1444". A port wins over an instance
// name, so "host\INST,1500" gives "host:1500". Both "." and "(LOCAL)" stand for localhost, and
// spaces around the host and the port are dropped.
struct InstanceCase {
    const char* text;
    // No value means that the text is refused, as for port 0, port 65536 or an empty instance
    // name.
    std::optional<std::string> freetdsName;
};

class SqlInstanceText : public testing::TestWithParam<InstanceCase> {};

TEST_P(SqlInstanceText, isReadAsFreeTdsServerName)
{
    const InstanceCase& c = GetParam();
    EXPECT_EQ(SqlLoginProbe::freetdsServerName(c.text), c.freetdsName) << '"' << c.text << '"';
    // Ties the two functions together: a text is valid exactly when it has a FreeTDS name.
    EXPECT_EQ(SqlLoginProbe::isValidInstance(c.text), c.freetdsName.has_value()) << '"' << c.text << '"';
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Forms, SqlInstanceText,
    testing::Values(
        InstanceCase{"SQLSERVER", "SQLSERVER:1433"},
        InstanceCase{"SQLSERVER\\InstanceName", "SQLSERVER\\InstanceName"},
        InstanceCase{"db.example.org,1444", "db.example.org:1444"},
        InstanceCase{"  host  ", "host:1433"},
        InstanceCase{"host , 1444", "host:1444"},
        InstanceCase{"host,65535", "host:65535"},
        InstanceCase{"host\\INST,1500", "host:1500"},
        InstanceCase{".\\SQLEXPRESS", "localhost\\SQLEXPRESS"},
        InstanceCase{"(LOCAL)", "localhost:1433"},
        InstanceCase{"", std::nullopt},
        InstanceCase{"   ", std::nullopt},
        InstanceCase{"\\INSTANCE", std::nullopt},
        InstanceCase{"HOST\\", std::nullopt},
        InstanceCase{"HOST\\A\\B", std::nullopt},
        InstanceCase{"HOST,0", std::nullopt},
        InstanceCase{"HOST,65536", std::nullopt},
        InstanceCase{"HOST,", std::nullopt},
        InstanceCase{"HOST,14a", std::nullopt},
        InstanceCase{",1433", std::nullopt},
        InstanceCase{"HOST:1433", std::nullopt},
        InstanceCase{"two words", std::nullopt}));
// clang-format on

class SqlLoginProbeTest : public testing::Test {
protected:
    static SqlLoginProbe::Request request(const TdsResponder& server, std::chrono::seconds timeout = 5s)
    {
        SqlLoginProbe::Request r;
        // The "address,port" form leads straight to the responder, with no question to the SQL
        // Server Browser.
        r.instance = server.address() + ',' + std::to_string(server.port());
        r.userName = "korvale";
        r.password = "S3cret!pass";
        r.applicationName = "KorvaleTest";
        r.timeout = timeout;
        return r;
    }

    testsupport::FreeTdsSandbox m_sandbox;
};

TEST_F(SqlLoginProbeTest, acceptedLoginSendsCredentialsOverPinnedTds74)
{
    TdsResponder server(TdsResponder::Mode::Accept);
    EXPECT_EQ(SqlLoginProbe::probe(request(server)), Outcome::LoggedIn);

    const auto logins = server.logins();
    // Stops here unless there is exactly one login, because the lines below index the first.
    ASSERT_EQ(logins.size(), 1u);
    // TDS 7.4 as the login packet carries it.
    EXPECT_EQ(logins[0].tdsVersion, 0x74000004u);
    EXPECT_EQ(logins[0].userName, "korvale");
    EXPECT_EQ(logins[0].password, "S3cret!pass");
    EXPECT_EQ(logins[0].applicationName, "KorvaleTest");
    EXPECT_FALSE(logins[0].integratedSecurity);
}

TEST_F(SqlLoginProbeTest, refusedLoginIsReportedAsRefused)
{
    TdsResponder server(TdsResponder::Mode::Refuse);
    EXPECT_EQ(SqlLoginProbe::probe(request(server)), Outcome::LoginRefused);
}

TEST_F(SqlLoginProbeTest, onlyTheRightUserAndPasswordLogIn)
{
    TdsResponder server(TdsResponder::Mode::Accept);
    server.requireCredentials("korvale", "S3cret!pass");
    // The second row differs from the right password only in the case of its first letter. The
    // last row repeats the first, to show that the refusals in between do not spoil a later
    // correct login.
    struct Case {
        const char* user;
        const char* password;
        Outcome expected;
    };
    // clang-format off
    const Case cases[] = {
        {"korvale", "S3cret!pass", Outcome::LoggedIn},
        {"korvale", "s3cret!pass", Outcome::LoginRefused},
        {"korvale", "", Outcome::LoginRefused},
        {"other", "S3cret!pass", Outcome::LoginRefused},
        {"korvale", "S3cret!pass", Outcome::LoggedIn},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Built afresh for each row, so only the user and the password differ.
        auto r = request(server);
        r.userName = c.user;
        r.password = c.password;
        EXPECT_EQ(SqlLoginProbe::probe(r), c.expected) << c.user << " / " << c.password;
    }
}

TEST_F(SqlLoginProbeTest, closedPortIsRefusedWithoutWaitingForTheTimeout)
{
    // A port that was just free: bound, read, released.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Zero-initialised, so the port is 0 and bind lets the system choose a free one; getsockname
    // then tells which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size), 0);
    // The socket never listened and is now gone, so a connection to its port is turned away at
    // once.
    close(fd);

    SqlLoginProbe::Request r;
    r.instance = "127.0.0.1," + std::to_string(ntohs(address.sin_port));
    r.userName = "korvale";
    r.password = "x";
    r.timeout = 10s;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SqlLoginProbe::probe(r), Outcome::Refused);
    // Finishing before the 10 s are over shows that the refusal itself was reported, not the end
    // of a wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, r.timeout);
}

TEST_F(SqlLoginProbeTest, nameOfTheReservedInvalidDomainIsUnknownWithoutALookup)
{
    // Reserved names never exist: the probe answers without asking a resolver or FreeTDS.
    SqlLoginProbe::Request r;
    r.userName = "korvale";
    r.password = "x";
    r.timeout = 10s;
    // Covers a plain name, mixed case with a trailing dot and a port, and a name with an instance.
    for (const char* instance : {"no-such-server.invalid", "DB.Invalid.,1444", "server.invalid\\INSTANCE"}) {
        r.instance = instance;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(SqlLoginProbe::probe(r), Outcome::UnknownHost) << instance;
        // One second is far below the 10 s timeout, so an attempt that merely ran out of time
        // would fail here.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << instance;
    }
}

TEST_F(SqlLoginProbeTest, silentServerTimesOutWithinTheTimeout)
{
    // Both a server that never answers the pre-login and one that goes quiet after it.
    for (const auto mode : {TdsResponder::Mode::Silent, TdsResponder::Mode::SilentAfterPrelogin}) {
        TdsResponder server(mode);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(SqlLoginProbe::probe(request(server, 2s)), Outcome::TimedOut);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        // The limit is the requested 2 s plus the probe's own margin; the last 500 ms are slack
        // for a busy machine.
        EXPECT_LE(elapsed, 2s + SqlLoginProbe::HardLimitMargin + 500ms);
        // One connection shows that the probe did reach the server and did not try again after the
        // silence.
        EXPECT_EQ(server.connectionCount(), 1);
    }
}

TEST_F(SqlLoginProbeTest, invalidInstanceIsNotTried)
{
    SqlLoginProbe::Request r;
    // The port is above 65535, so the text fails before a user name or a timeout matters; neither
    // is set here.
    r.instance = "HOST,99999";
    EXPECT_EQ(SqlLoginProbe::probe(r), Outcome::InvalidInstance);
}

TEST_F(SqlLoginProbeTest, integratedLoginWithoutKerberosFailsWithoutSendingALogin)
{
    TdsResponder server(TdsResponder::Mode::Accept);
    auto r = request(server);
    r.authentication = SqlLoginProbe::Authentication::Integrated;
    // Only success is ruled out; which failure comes back is left open.
    EXPECT_NE(SqlLoginProbe::probe(r), Outcome::LoggedIn);
    // Also passes when the list is empty. A login that did arrive must not have been accepted.
    for (const auto& login : server.logins())
        EXPECT_FALSE(login.accepted);
}

TEST_F(SqlLoginProbeTest, namedInstanceIsFoundThroughTheBrowser)
{
    // Optional, so that a responder can be dropped and a new one built on another address.
    std::optional<TdsResponder> server;
    for (unsigned salt = 0; salt < 8 && !server; ++salt) {
        server.emplace(TdsResponder::Mode::Accept, TdsResponder::privateLoopbackAddress(salt));
        // Resetting keeps the loop condition true, so the next salt is tried. After eight failures
        // the variable is still empty and the test is skipped.
        if (!server->serveBrowser("KORVALE"))
            server.reset();
    }
    if (!server)
        GTEST_SKIP() << "no loopback address with a free UDP port 1434 for the SQL Server Browser";

    auto r = request(*server);
    // Names the instance in lower case, while the Browser serves "KORVALE", and gives no port, so
    // the port has to come from the Browser's answer.
    r.instance = server->address() + "\\korvale";
    EXPECT_EQ(SqlLoginProbe::probe(r), Outcome::LoggedIn);
    EXPECT_GE(server->browserAnswerCount(), 1);

    // An instance the Browser does not know gets no answer; FreeTDS would ask for 16 s.
    r.instance = server->address() + "\\OTHER";
    r.timeout = 2s;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SqlLoginProbe::probe(r), Outcome::TimedOut);
    EXPECT_LE(std::chrono::steady_clock::now() - start, 2s + SqlLoginProbe::HardLimitMargin + 500ms);
}

TEST_F(SqlLoginProbeTest, responderProgramServesLoginsUntilTerminated)
{
    // The build puts every program, this test included, in one folder.
    const std::string program =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tds-responder").string();
    // The child writes its report into output[1]; the test reads it from output[0].
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Makes the write end the child's standard output. The child has no use for the read end and
    // closes it.
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    const char* argv[] = {program.c_str(), "--mode",     "accept",      "--user",
                          "korvale",       "--password", "S3cret!pass", nullptr};
    pid_t child = 0;
    // posix_spawn wants pointers to non-const characters, hence the cast. The list ends with a
    // null pointer, as it requires.
    ASSERT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, const_cast<char**>(argv), environ), 0) << program;
    posix_spawn_file_actions_destroy(&actions);
    // While this copy stayed open, fgets could never see the end of the file, and a child that
    // died early would hang the test.
    close(output[1]);
    // A failed assertion must not leave the server running (and holding the test's output open).
    struct Reaper {
        pid_t pid;
        // Runs on every return from the test, including the one inside a failed ASSERT. A pid of 0
        // turns it off.
        ~Reaper()
        {
            if (pid > 0 && kill(pid, SIGKILL) == 0)
                waitpid(pid, nullptr, 0);
        }
    } reaper{child};
    // The stream takes over the descriptor, so the fclose at the end closes both.
    FILE* lines = fdopen(output[0], "r");

    char line[256] = {};
    unsigned port = 0;
    // Blocks until the child has printed its port, a line of the form "port 40123", so the first
    // probe does not start before the port is known.
    ASSERT_NE(fgets(line, sizeof line, lines), nullptr);
    ASSERT_EQ(sscanf(line, "port %u", &port), 1) << line;
    SqlLoginProbe::Request r;
    r.instance = "127.0.0.1," + std::to_string(port);
    r.userName = "korvale";
    r.password = "S3cret!pass";
    r.applicationName = "KorvaleTest";
    EXPECT_EQ(SqlLoginProbe::probe(r), Outcome::LoggedIn);
    r.password = "wrong";
    EXPECT_EQ(SqlLoginProbe::probe(r), Outcome::LoginRefused);

    // The report lines follow the order of the probes: first the right password, then the wrong
    // one.
    ASSERT_NE(fgets(line, sizeof line, lines), nullptr);
    EXPECT_STREQ(line, "login user=korvale app=KorvaleTest accepted=1\n");
    ASSERT_NE(fgets(line, sizeof line, lines), nullptr);
    EXPECT_STREQ(line, "login user=korvale app=KorvaleTest accepted=0\n");

    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child has been reaped and its number may be given to another process, so the Reaper must
    // no longer signal it.
    reaper.pid = 0;
    // The program has to end by itself with status 0; being killed by the signal would not pass.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    fclose(lines);
}

} // namespace
