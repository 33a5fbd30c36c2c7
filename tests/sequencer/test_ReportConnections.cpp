// The report connections without a window: what they emit, and when they close a connection.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QHostAddress>
#include <QSignalSpy>

#include "sequencer/ReplyServer.h"
#include "sequencer/ReportConnections.h"
#include "tests/sequencer/SequencerTestSupport.h"

using namespace korvale;

namespace {

using seqtest::closedByListener;
using seqtest::connectToListener;
using seqtest::waitFor;

// MSG_NOSIGNAL makes a write to a closed peer fail the assertion instead of ending the test
// program with SIGPIPE. A failed assertion leaves only this helper; the calling test goes on.
void send(int fd, std::string_view bytes)
{
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

TEST(ReportConnections, emitsEachReportReadClosesItsConnectionAndReusesTheElement)
{
    sequencer::ReportConnections connections;
    ASSERT_TRUE(connections.listener().listen(QHostAddress::LocalHost, 0));
    // The test opens the client sockets itself, so its own process id is the one to name as
    // reporter, before the first connection is made.
    connections.listener().setReporters({::getpid()});
    const quint16 port = connections.listener().serverPort();
    QSignalSpy reports(&connections, &sequencer::ReportConnections::reportArrived);

    const int reporter = connectToListener(port);
    // The literal is split because a hex escape takes in the hex digits that follow it: "\x173"
    // would be read as one character.
    send(reporter, "SUCCESS\x17"
                   "3\x17"
                   "1");
    ASSERT_TRUE(waitFor([&] { return reports.count() == 1; }));
    const auto report = reports.at(0).at(0).value<foundation::AgentReport::Report>();
    EXPECT_EQ(report.testType, 3);
    EXPECT_TRUE(report.primary);
    EXPECT_TRUE(waitFor([&] { return closedByListener(reporter); }));

    // Anything but a report is no report: the connection stays open until its peer leaves.
    const int talker = connectToListener(port);
    send(talker, "noise");
    ASSERT_TRUE(waitFor([&] { return connections.openCount() == 1; }));
    // This wait is expected to run out, so a passing test spends the full 300 ms here.
    EXPECT_FALSE(waitFor([&] { return closedByListener(talker); }, std::chrono::milliseconds(300)));
    ::close(talker);
    EXPECT_TRUE(waitFor([&] { return connections.openCount() == 0; }));

    EXPECT_EQ(reports.count(), 1);
    EXPECT_EQ(connections.acceptedCount(), 2);
    // Two connections but one element: the first was closed before the second arrived, so its
    // element was free again.
    EXPECT_EQ(connections.elementCount(), 1);
    ::close(reporter);
}

TEST(ReportConnections, closeAllDropsTheOpenConnectionsAndStopsListening)
{
    sequencer::ReportConnections connections;
    ASSERT_TRUE(connections.listener().listen(QHostAddress::LocalHost, 0));
    connections.listener().setReporters({::getpid()});
    const int peer = connectToListener(connections.listener().serverPort());
    // The connection must have been accepted first, or closeAll would have nothing to drop.
    ASSERT_TRUE(waitFor([&] { return connections.openCount() == 1; }));

    connections.closeAll();
    EXPECT_FALSE(connections.listener().isListening());
    EXPECT_EQ(connections.openCount(), 0);
    EXPECT_TRUE(waitFor([&] { return closedByListener(peer); }));
    ::close(peer);
}

} // namespace
