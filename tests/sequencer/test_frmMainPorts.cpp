// The report listener's port search: the first port from 8925 upward that can be opened.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <signal.h>

#include <QHostAddress>
#include <QTcpServer>

#include "tests/sequencer/SequencerTestSupport.h"
#include "tests/support/PrivateNetwork.h"

using namespace korvale;

using namespace seqtest;

namespace {

// Ports of a network of the test's own: no other program on the machine can take or free one
// between the test's looks. Entered before the application starts its threads.
const bool privateNetwork = testsupport::enterPrivateNetwork() == testsupport::PrivateNetworkFailure::None;

// True when nothing listens on the port right now.
bool isFree(quint16 port)
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, port);
}

// The addresses a listening TCP socket on the port is bound to, as /proc/net/tcp prints them.
std::vector<std::string> listeningAddresses(int port)
{
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, ":%04X", port);
    std::vector<std::string> addresses;
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (state == "0A" && local.ends_with(suffix))
            addresses.push_back(local.substr(0, local.size() - 5));
    }
    return addresses;
}

} // namespace

TEST(frmMainPorts, withTheFirstTwoPortsTakenTheAgentsGetTheNextFreeOne)
{
    // Hold 8925 and 8926; one that something else holds already is taken just as well.
    QTcpServer first;
    QTcpServer second;
    first.listen(QHostAddress::LocalHost, 8925);
    second.listen(QHostAddress::LocalHost, 8926);
    ASSERT_FALSE(isFree(8925));
    ASSERT_FALSE(isFree(8926));
    quint16 expected = 8927;
    while (!isFree(expected))
        ++expected;

    Installation installation;
    installation.addTest(true, 1, "/nonexistent/korvale-test-folder");
    auto window = installation.makeWindow();
    ASSERT_TRUE(window->Load());
    EXPECT_GE(frmMainProbe::replyPort(*window), 8927);
    if (privateNetwork) {
        EXPECT_EQ(frmMainProbe::replyPort(*window), expected);
    } else if (frmMainProbe::replyPort(*window) != expected) {
        // Other programs may take ports meanwhile: a port passed over must be one that is taken.
        EXPECT_FALSE(isFree(expected)) << "port " << expected << " was free but passed over";
    }
    // Only the loopback address listens: no other computer can reach the port.
    EXPECT_EQ(listeningAddresses(frmMainProbe::replyPort(*window)), std::vector<std::string>{"0100007F"});

    const sequencer::TestEntry& entry = frmMainProbe::tests(*window)[1];
    ASSERT_GT(entry.ProcessId, 0);
    const auto arguments = agentArgumentsOf(entry.ProcessId);
    ASSERT_GE(arguments.size(), 2u);
    EXPECT_EQ(arguments[1], "ReplyPort=" + std::to_string(frmMainProbe::replyPort(*window)));
}
