// The real agent program, started as Korvale starts it, reporting to a listener of the test's own
// on 127.0.0.1. Every test has its own prefix and ports, so they run side by side.
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/Environment.h"
#include "platform/IcmpEcho.h"
#include "tests/agent/AgentProcess.h"
#include "tests/agent/ReportListener.h"
#include "tests/agent/SqlServerSettings.h"
#include "tests/agent/XvfbDisplay.h"
#include "tests/support/AlsaTestConfig.h"
#include "tests/support/FreeTdsSandbox.h"
#include "tests/support/TdsResponder.h"
#include "tests/support/TempPrefix.h"
#include "tests/support/TestFiles.h"

using namespace korvale;

namespace {

using namespace std::chrono_literals;
using agenttest::AgentProcess;
using agenttest::ReportListener;

// Long enough for a loaded machine; only "never happened" fails.
constexpr auto ReportWait = 15s;

// Each string becomes one argument without a shell in between, so a blank in data, as in "D:\\My
// Folder", needs no quotes. primary is text so that a test can pass values other than 0 and 1.
std::vector<std::string> commandLine(int port, int testType, const std::string& primary, const std::string& data)
{
    return {"ReplyPort=" + std::to_string(port), "TestType=" + std::to_string(testType), "Primary=" + primary,
            "Data=" + data};
}

// Gives each test a prefix and a listening Korvale. Tests keep their AgentProcess as a local
// variable, so the agent is killed before the listener and the prefix it works with go away.
class Agent : public testing::Test {
protected:
    void SetUp() override { platform::Environment::prefix(); }

    std::filesystem::path logFolder() const { return m_prefix.logFolder(); }

    // The texts of the daily log's lines (after the time stamp and TAB), from every log file.
    std::vector<std::string> logTexts() const
    {
        std::vector<std::string> texts;
        std::error_code error;
        // With the error code, a missing folder gives an empty range instead of an exception, so
        // no folder reads as an empty log.
        for (const auto& entry : std::filesystem::directory_iterator(logFolder(), error)) {
            for (const std::string& line : testsupport::readLines(entry.path())) {
                // Only the first TAB splits the line, and a line without one is kept whole so that
                // a comparison shows it.
                const auto tab = line.find('\t');
                texts.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
            }
        }
        return texts;
    }

    // Waits until the log has a line; false when none came in time.
    bool waitForLogLine(std::chrono::milliseconds timeout) const
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        // The log is read before the clock is checked, so a line that is already there counts even
        // when the time is up.
        while (logTexts().empty()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    testsupport::TempPrefix m_prefix;
    ReportListener m_korvale;
};

// Reports, by test kind and sequence.

struct ReportCase {
    const char* name;
    int testType;
    const char* primary;
    const char* data;
    std::string expected;
};

// GoogleTest prints a parameter through this operator; without it a failure would show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& out, const ReportCase& c)
{
    return out << c.name;
}

class AgentReport : public Agent, public testing::WithParamInterface<ReportCase> {
protected:
    void SetUp() override
    {
        // The base class comes first, as the drive is added to the prefix it has set up.
        Agent::SetUp();
        // A drive D: whose folder names hold blanks.
        const auto usb = m_prefix.path() / "media" / "usb stick";
        // The folder is lower case while the test asks for "D:\\My Folder", so the report also
        // depends on a lookup that ignores case.
        std::filesystem::create_directories(usb / "my folder");
        std::filesystem::create_directory_symlink(usb, m_prefix.path() / "dosdevices" / "d:");
    }
};

TEST_P(AgentReport, sendsExactlyTheReportAfterTheStartPauseAndEnds)
{
    const ReportCase& c = GetParam();
    AgentProcess agent(commandLine(m_korvale.port(), c.testType, c.primary, c.data));
    ASSERT_TRUE(agent.started()) << agent.failure();

    const auto report = m_korvale.receive(ReportWait);
    ASSERT_TRUE(report.has_value()) << "no report";
    // receive() reads on until the agent closes the connection, so extra bytes after the report
    // would fail this comparison too.
    EXPECT_EQ(*report, c.expected);
    // Only a lower bound is checked, because a loaded machine can make the agent late but not
    // early.
    EXPECT_GE(m_korvale.acceptedAt() - agent.startedAt(), 900ms) << "no start pause";
    EXPECT_TRUE(agent.waitForEnd(5s)) << "the agent did not end after its report";
}

// A report is the word SUCCESS, the test type as given and 1 for primary or 0 for alternate,
// separated by \x17. The literals are split because a hex escape swallows the hex digits after it:
// "\x171" would be one escape and not a separator with a 1. Types 9 and -1 name no test and
// succeed at once, Primary=2 counts as alternate and so ends in 0, and a wait of -5 seconds is
// already over.
INSTANTIATE_TEST_SUITE_P(Kinds, AgentReport,
                         testing::Values(ReportCase{"PrimaryFolder", 1, "1", "C:\\ProgramData",
                                                    std::string("SUCCESS\x17"
                                                                "1\x17"
                                                                "1")},
                                         ReportCase{"AlternateDriveWithBlanks", 2, "0", "D:\\My Folder",
                                                    std::string("SUCCESS\x17"
                                                                "2\x17"
                                                                "0")},
                                         ReportCase{"UnknownType", 9, "1", "",
                                                    std::string("SUCCESS\x17"
                                                                "9\x17"
                                                                "1")},
                                         ReportCase{"NegativeType", -1, "1", "",
                                                    std::string("SUCCESS\x17"
                                                                "-1\x17"
                                                                "1")},
                                         ReportCase{"PrimaryTwoIsAlternate", 9, "2", "",
                                                    std::string("SUCCESS\x17"
                                                                "9\x17"
                                                                "0")},
                                         ReportCase{"TimeAlreadyPassed", 3, "1", "-5",
                                                    std::string("SUCCESS\x17"
                                                                "3\x17"
                                                                "1")}),
                         [](const testing::TestParamInfo<ReportCase>& caseInfo) {
                             // The name becomes part of the test's name, so it has to be unique in
                             // the suite and made of letters and digits.
                             return std::string(caseInfo.param.name);
                         });

// Wait for time.

TEST_F(Agent, waitForTimeReportsAfterTheStartPauseAndItsSecondsWithoutLogging)
{
    // The folder has to exist for the last check to mean anything: without it a failure line would
    // be lost and the log would be empty anyway.
    std::filesystem::create_directories(logFolder());
    AgentProcess agent(commandLine(m_korvale.port(), 3, "1", "2"));
    ASSERT_TRUE(agent.started()) << agent.failure();

    const auto report = m_korvale.receive(ReportWait);
    ASSERT_TRUE(report.has_value()) << "no report";
    EXPECT_EQ(*report, std::string("SUCCESS\x17"
                                   "3\x17"
                                   "1"));
    // One second of start pause and the two seconds from Data=2.
    EXPECT_GE(m_korvale.acceptedAt() - agent.startedAt(), 3s);
    EXPECT_TRUE(logTexts().empty());
}

// Folder and drive tests.

TEST_F(Agent, folderTestLogsItsFirstFailureOnlyAndReportsTheFolderOnceItAppears)
{
    std::filesystem::create_directories(logFolder());
    AgentProcess agent(commandLine(m_korvale.port(), 1, "1", "C:\\Later On"));
    ASSERT_TRUE(agent.started()) << agent.failure();

    // Waiting for the first line, and not for a fixed time, ties the pause below to the first
    // failed attempt.
    ASSERT_TRUE(waitForLogLine(10s)) << "no failure line after the first attempt";
    std::this_thread::sleep_for(2500ms); // two more failed attempts
    // The whole list is compared, so a second line from a later attempt would fail the test.
    EXPECT_EQ(logTexts(),
              std::vector<std::string>{"Test Failure (Primary Folder Check: C:\\Later On is not available"});
    ASSERT_TRUE(agent.isRunning());

    // Created only after several failures, so the report can come only from a later attempt of the
    // same agent.
    std::filesystem::create_directory(m_prefix.driveC("Later On"));
    const auto report = m_korvale.receive(ReportWait);
    ASSERT_TRUE(report.has_value()) << "the folder that appeared was not reported";
    EXPECT_EQ(*report, std::string("SUCCESS\x17"
                                   "1\x17"
                                   "1"));
}

TEST_F(Agent, failureLineIsLostWhenTheLogFolderIsMissing)
{
    AgentProcess agent(commandLine(m_korvale.port(), 2, "0", "E:\\"));
    ASSERT_TRUE(agent.started()) << agent.failure();

    // No log line will come to wait for, so a fixed time has to cover the start pause and the
    // first failed attempt. The agent still running shows that the missing folder did not stop it.
    std::this_thread::sleep_for(2500ms);
    EXPECT_TRUE(agent.isRunning());
    EXPECT_FALSE(std::filesystem::exists(logFolder())) << "the agent created the log folder";
}

// Ping.

TEST_F(Agent, pingTestReportsTheLoopbackAddress)
{
    // Tried in the test process first: where this user may not open such a socket, the agent could
    // not ping either and the test would fail for the wrong reason.
    if (!platform::IcmpEcho().isOpen())
        GTEST_SKIP() << "no ICMP socket can be opened here (ping_group_range and no CAP_NET_RAW)";
    AgentProcess agent(commandLine(m_korvale.port(), 0, "1", "127.0.0.1"));
    ASSERT_TRUE(agent.started()) << agent.failure();

    const auto report = m_korvale.receive(ReportWait);
    ASSERT_TRUE(report.has_value()) << "no report";
    EXPECT_EQ(*report, std::string("SUCCESS\x17"
                                   "0\x17"
                                   "1"));
}

TEST_F(Agent, pingTestOfASilentHostLogsItsFirstFailureOnlyAndKeepsTrying)
{
    std::filesystem::create_directories(logFolder());
    agenttest::AgentOptions silent;
    silent.silentNetwork = true;
    AgentProcess agent(commandLine(m_korvale.port(), 0, "2", "127.0.0.1"), silent);
    if (!agent.started())
        GTEST_SKIP() << "a host that does not answer needs a network namespace: " << agent.failure();

    ASSERT_TRUE(waitForLogLine(10s)) << "no failure line after the first attempt";
    std::this_thread::sleep_for(2500ms); // at least one more failed attempt (500 ms wait, 1 s pause)
    // Primary=2 shows up as "Alternate" here, the same reading as in the reports.
    EXPECT_EQ(logTexts(), std::vector<std::string>{"Test Failure (Alternate Ping: 127.0.0.1 is not available"});
    EXPECT_TRUE(agent.isRunning());
}

// Wave devices.

struct WaveCase {
    const char* name;
    int testType;
    const char* data;
    std::string expected;
};

std::ostream& operator<<(std::ostream& out, const WaveCase& c)
{
    return out << c.name;
}

// Runs one body for output and input devices; the test type in each case says which list is
// searched.
class AgentWaveDevice : public Agent, public testing::WithParamInterface<WaveCase> {};

TEST_P(AgentWaveDevice, matchesTheDeviceNameWithoutRegardToCase)
{
    const WaveCase& c = GetParam();
    // Declared before the agent, so the device list is in place when the agent starts and is
    // removed only after the agent has been killed.
    testsupport::AlsaTestConfig devices;
    AgentProcess agent(commandLine(m_korvale.port(), c.testType, "1", c.data));
    ASSERT_TRUE(agent.started()) << agent.failure();

    const auto report = m_korvale.receive(ReportWait);
    ASSERT_TRUE(report.has_value()) << "no report";
    EXPECT_EQ(*report, c.expected);
}

// One name is all lower case and the other all upper case, so both directions of the comparison
// are covered.
INSTANTIATE_TEST_SUITE_P(Devices, AgentWaveDevice,
                         testing::Values(WaveCase{"Output", 4, "test output device",
                                                  std::string("SUCCESS\x17"
                                                              "4\x17"
                                                              "1")},
                                         WaveCase{"Input", 5, "TEST INPUT DEVICE",
                                                  std::string("SUCCESS\x17"
                                                              "5\x17"
                                                              "1")}),
                         [](const testing::TestParamInfo<WaveCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

TEST_F(Agent, waveTestWaitsForTheDeviceAndFindsItWhenItAppears)
{
    testsupport::AlsaTestConfig devices;
    AgentProcess agent(commandLine(m_korvale.port(), 4, "0", "Late Speaker"));
    ASSERT_TRUE(agent.started()) << agent.failure();

    // Nothing is returned only when no connection came at all, so even an empty report would fail
    // here.
    EXPECT_FALSE(m_korvale.receive(2500ms).has_value()) << "reported a device that is not there";
    ASSERT_TRUE(agent.isRunning());

    // The standard devices stay and one is added. In an ALSA hint the text before the bar is the
    // description, here the name asked for, and IOIDOutput marks the device as output only. The
    // agent is already running, so it has to read the list again on a later attempt to find it.
    devices.rewrite(std::string(testsupport::AlsaTestConfig::StandardDevices)
                    + "pcm.late { type null hint { show on description \"Late Speaker|IOIDOutput\" } }\n");
    const auto report = m_korvale.receive(ReportWait);
    ASSERT_TRUE(report.has_value()) << "the device that appeared was not found";
    EXPECT_EQ(*report, std::string("SUCCESS\x17"
                                   "4\x17"
                                   "0"));
}

// SQL Server.

class AgentSqlServer : public Agent {
protected:
    // Built after the prefix and the listener of the base class and destroyed before them.
    testsupport::FreeTdsSandbox m_sandbox;
};

TEST_F(AgentSqlServer, reportsWhenTheLoginIsAccepted)
{
    testsupport::TdsResponder server(testsupport::TdsResponder::Mode::Accept);
    // The same login that storeSqlServer() writes, so the report also shows that the stored name
    // and password reached the server.
    server.requireCredentials("korvale", "s3cret");
    // Stored before the agent starts, as "address,port". The first argument has to match the
    // Primary value on the command line, since each sequence has its own settings.
    ASSERT_TRUE(agenttest::storeSqlServer(true, server.address() + "," + std::to_string(server.port())));
    AgentProcess agent(commandLine(m_korvale.port(), 6, "1", ""));
    ASSERT_TRUE(agent.started()) << agent.failure();

    const auto report = m_korvale.receive(ReportWait);
    ASSERT_TRUE(report.has_value()) << "no report";
    EXPECT_EQ(*report, std::string("SUCCESS\x17"
                                   "6\x17"
                                   "1"));
}

TEST_F(AgentSqlServer, keepsTryingWhileTheLoginIsRefused)
{
    testsupport::TdsResponder server(testsupport::TdsResponder::Mode::Refuse);
    ASSERT_TRUE(agenttest::storeSqlServer(false, server.address() + "," + std::to_string(server.port())));
    AgentProcess agent(commandLine(m_korvale.port(), 6, "0", ""));
    ASSERT_TRUE(agent.started()) << agent.failure();

    // Long enough for two attempts: one second of start pause, a refused login, three seconds of
    // pause and a second login at about four seconds, with some 1.5 seconds to spare.
    EXPECT_FALSE(m_korvale.receive(5500ms).has_value()) << "reported a refused login";
    EXPECT_TRUE(agent.isRunning());
    // Counted on the server's side, which tells an agent that tries again from one that merely
    // hangs.
    EXPECT_GE(server.logins().size(), 2u) << "no second attempt after the 3-second pause";
}

TEST_F(AgentSqlServer, keepsTryingWhileTheServersPortIsClosed)
{
    std::uint16_t closedPort = 0;
    // The descriptor stays open until the end, so no test running alongside can take the port and
    // start to answer on it.
    const int reserved = ReportListener::reserveClosedPort(closedPort);
    ASSERT_TRUE(agenttest::storeSqlServer(true, "127.0.0.1," + std::to_string(closedPort)));
    AgentProcess agent(commandLine(m_korvale.port(), 6, "1", ""));
    ASSERT_TRUE(agent.started()) << agent.failure();

    EXPECT_FALSE(m_korvale.receive(5500ms).has_value()) << "reported a closed port";
    EXPECT_TRUE(agent.isRunning());
    ::close(reserved);
}

// No reply port.

struct NoPortCase {
    const char* name;
    const char* line; ///< PORT stands for the listener's port
};

std::ostream& operator<<(std::ostream& out, const NoPortCase& c)
{
    return out << c.name;
}

class AgentWithoutReplyPort : public Agent, public testing::WithParamInterface<NoPortCase> {};

TEST_P(AgentWithoutReplyPort, saysSoAndEndsWithoutTestingOrSending)
{
    std::string line = GetParam().line;
    // The search minds case, so the "Port" in "ReplyPort" is left alone. The listener's real port
    // goes in, so an agent that misreads the line would connect and be noticed.
    if (const auto at = line.find("PORT"); at != std::string::npos)
        line.replace(at, 4, std::to_string(m_korvale.port()));
    std::filesystem::create_directories(logFolder());
    // No display: the box's text goes to standard error, as on a machine without a desktop.
    agenttest::AgentOptions noDisplay;
    // QT_QPA_PLATFORM goes as well, because a value inherited from the test run could make Qt open
    // a box without any display.
    noDisplay.environment = {
        {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", std::nullopt}};
    std::vector<std::string> arguments;
    // Split at blanks, so an empty line gives no arguments at all, and a value in these cases
    // cannot hold a blank.
    std::istringstream words(line);
    for (std::string word; words >> word;)
        arguments.push_back(word);
    AgentProcess agent(arguments, noDisplay);
    ASSERT_TRUE(agent.started()) << agent.failure();

    // Waiting first makes sure that the error text is complete when it is read.
    ASSERT_TRUE(agent.waitForEnd(10s));
    EXPECT_EQ(agent.standardError(), "bkKorvaleTester: No TCP Reply Port Specified!\n");
    // A short wait is enough: the agent has ended, and a connection it had made would still be
    // queued at the listener, even if closed again.
    EXPECT_FALSE(m_korvale.receive(200ms).has_value()) << "something connected to Korvale";
    EXPECT_TRUE(logTexts().empty());
}

// Each line is a different way to lack a port: no arguments, zero, text, a key that only ends in
// ReplyPort, and an empty value. In the last one the real port stands in Data, to catch a reader
// that runs on to the next number.
INSTANTIATE_TEST_SUITE_P(Lines, AgentWithoutReplyPort,
                         testing::Values(NoPortCase{"NoArguments", ""},
                                         NoPortCase{"PortZero", "ReplyPort=0 TestType=1 Primary=1 Data=C:\\Nowhere"},
                                         NoPortCase{"PortNotANumber", "ReplyPort=abc TestType=9 Primary=1"},
                                         NoPortCase{"PortUnderAnotherKey", "XReplyPort=PORT TestType=9 Primary=1"},
                                         NoPortCase{"PortEmpty", "ReplyPort= TestType=9 Primary=1 Data=PORT"}),
                         [](const testing::TestParamInfo<NoPortCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

TEST_F(Agent, messageBoxWithoutReplyPortEndsTheAgentWhenDismissed)
{
    // Both are needed, Xvfb to show the box and xdotool to find and answer it.
    for (const char* tool : {"Xvfb", "xdotool"}) {
        if (!agenttest::XvfbDisplay::findProgram(tool))
            GTEST_SKIP() << tool << " is not installed: the message box cannot be shown and answered";
    }
    agenttest::XvfbDisplay display;
    if (!display.available())
        GTEST_SKIP() << display.failure();

    agenttest::AgentOptions onDisplay;
    onDisplay.environment = {
        {"DISPLAY", display.name()}, {"WAYLAND_DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", std::nullopt}};
    // A port under another key that a careless reader would take.
    AgentProcess agent({"XReplyPort=" + std::to_string(m_korvale.port()), "TestType=9", "Primary=1"}, onDisplay);
    ASSERT_TRUE(agent.started()) << agent.failure();

    std::string window;
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    // The loop also stops when the agent has ended, so a crash is reported at once and not after
    // 15 seconds.
    while (window.empty() && std::chrono::steady_clock::now() < deadline && agent.isRunning()) {
        // A search without a match ends with a non-zero status, which run() turns into nothing, so
        // the loop tries again. The pattern is anchored to match the whole title, and only the
        // first window id is kept.
        if (const auto found = display.run({"xdotool", "search", "--name", "^bkKorvaleTester$"}))
            window = found->substr(0, found->find('\n'));
        else
            std::this_thread::sleep_for(100ms);
    }
    ASSERT_FALSE(window.empty()) << "no window titled bkKorvaleTester; agent says: " << agent.standardError();
    // Longer than the one-second start pause, so an agent that carried on behind the box would
    // have ended or connected by now.
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(agent.isRunning()) << "the agent did not wait for the message to be dismissed";
    EXPECT_FALSE(m_korvale.receive(0ms).has_value()) << "something connected to Korvale";

    // No window manager runs on this display, so the focus is set by hand. --sync waits until the
    // window has it; otherwise Return could be sent too early and reach nothing.
    ASSERT_TRUE(display.run({"xdotool", "windowfocus", "--sync", window, "key", "Return"}).has_value());
    EXPECT_TRUE(agent.waitForEnd(10s)) << "dismissing the message did not end the agent";
    EXPECT_FALSE(m_korvale.receive(200ms).has_value()) << "something connected to Korvale";
}

// Korvale gone or not answering.

TEST_F(Agent, endsWithoutReportWhenKorvalesPortIsClosed)
{
    std::uint16_t closedPort = 0;
    const int reserved = ReportListener::reserveClosedPort(closedPort);
    // Type 9 succeeds without testing anything, so the agent goes straight from its start pause to
    // the connection that is refused.
    AgentProcess agent(commandLine(closedPort, 9, "1", ""));
    ASSERT_TRUE(agent.started()) << agent.failure();

    EXPECT_TRUE(agent.waitForEnd(10s)) << "the agent did not end";
    // A refused connection has to end the agent silently, without a message.
    EXPECT_EQ(agent.standardError(), "");
    ::close(reserved);
}

TEST_F(Agent, endsWithoutReportWhenKorvaleNeverCompletesTheConnection)
{
    // A listener whose queue is full leaves new connections unanswered: fill it until one hangs.
    ReportListener stalled(0);
    std::vector<int> queued;
    bool hanging = false;
    // The limit keeps the test from going on for ever where the system does not leave connections
    // hanging.
    while (!hanging && queued.size() < 8) {
        // Non-blocking, so that connect() returns at once and the outcome can be read from poll().
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(stalled.port());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        pollfd descriptor{fd, POLLOUT, 0};
        // A connection that is made or refused makes poll() return 1; a result of 0 after 300 ms
        // means that it got no answer, so the queue is full.
        hanging = ::poll(&descriptor, 1, 300) == 0;
        // Kept open, because the connections made so far are what fills the queue.
        queued.push_back(fd);
    }
    ASSERT_TRUE(hanging) << "the listener's queue does not fill up here";

    AgentProcess agent(commandLine(stalled.port(), 9, "1", ""));
    ASSERT_TRUE(agent.started()) << agent.failure();
    // One second of start pause leaves about two seconds in which the agent must be waiting for
    // its connection.
    std::this_thread::sleep_for(3s);
    EXPECT_TRUE(agent.isRunning()) << "the agent did not wait for its connection";
    // The agent has to give up by itself: at most 15 more seconds, so about 18 after its start.
    EXPECT_TRUE(agent.waitForEnd(15s)) << "the agent waited for ever for its connection";
    EXPECT_EQ(agent.standardError(), "");
    for (int fd : queued)
        ::close(fd);
}

} // namespace
