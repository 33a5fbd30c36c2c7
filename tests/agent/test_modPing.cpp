// One ping attempt of the agent, in process. Echo requests go only to 127.0.0.1; names that must
// not resolve are looked up inside a network namespace of the test's own, so no query leaves.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "agent/modPing.h"
#include "platform/IcmpEcho.h"
#include "platform/MessageBox.h"
#include "tests/support/PrivateNetwork.h"

using namespace korvale;

namespace {

// A marker put into a record before the call; finding it afterwards means that nothing was written
// there.
constexpr std::uint32_t Untouched = 0xDEADBEEF;

bool icmpAvailable()
{
    return platform::IcmpEcho().isOpen();
}

// The other fields start at zero; only status and address carry the marker.
agent::modPing::ICMP_ECHO_REPLY untouchedRecord()
{
    agent::modPing::ICMP_ECHO_REPLY echo{};
    echo.status = Untouched;
    echo.address = Untouched;
    return echo;
}

TEST(Ping, getsTheAnswerOfTheLoopbackAddress)
{
    if (!icmpAvailable())
        GTEST_SKIP() << "no ICMP socket can be opened here (ping_group_range and no CAP_NET_RAW)";
    agent::modPing::ICMP_ECHO_REPLY echo = untouchedRecord();
    EXPECT_EQ(agent::modPing::Ping("127.0.0.1", echo, true), 0);
    EXPECT_EQ(echo.status, 0u);
    // Stops the test on a mismatch, because the next line reads dataSize bytes from the record.
    // The text sent, "Ping me baby, ping me", is 21 characters long, with no terminating zero
    // counted.
    ASSERT_EQ(echo.dataSize, 21u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(echo.data.data()), echo.dataSize), "Ping me baby, ping me");
}

TEST(Ping, sendsNothingToTheBroadcastAddressOrAnEmptyName)
{
    for (const char* host : {"255.255.255.255", ""}) {
        agent::modPing::ICMP_ECHO_REPLY echo = untouchedRecord();
        EXPECT_EQ(agent::modPing::Ping(host, echo, true), -1) << host;
        EXPECT_EQ(echo.status, Untouched) << host << ": an echo request was sent";
    }
}

// The lookup runs in a child process, since entering a namespace changes the process that does it
// and the later tests need the normal network. The child reports by exit code: 0 as expected, 1
// not as expected, 125 when no namespace could be made, which skips the test.
TEST(Ping, sendsNothingWhenTheNameIsUnknown)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // No route leaves a fresh namespace: the resolver's query cannot reach any server.
        if (testsupport::enterPrivateNetwork() == testsupport::PrivateNetworkFailure::NoNamespace)
            ::_exit(125);
        agent::modPing::ICMP_ECHO_REPLY echo = untouchedRecord();
        const bool asExpected =
            agent::modPing::Ping("no-such-host.invalid", echo, true) == -1 && echo.status == Untouched;
        ::_exit(asExpected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // An exit code exists only for a child that ended by itself; one killed by a signal fails
    // here.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 125)
        GTEST_SKIP() << "no network namespace can be made here to resolve an unknown name in isolation";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "an unknown name did not give -1 without an echo request";
}

// The old element has to go in both cases: a successful lookup leaves the empty element and then
// the addresses, a failed one leaves the empty element alone.
TEST(GetHostAddresses, listsTheAddressesAfterAnEmptyFirstElement)
{
    std::vector<std::string> addresses{"left over"};
    ASSERT_TRUE(agent::modPing::GetHostAddresses("127.0.0.1", addresses));
    EXPECT_EQ(addresses, (std::vector<std::string>{"", "127.0.0.1"}));

    EXPECT_FALSE(agent::modPing::GetHostAddresses("", addresses));
    EXPECT_EQ(addresses, std::vector<std::string>{""});
}

class SocketLayer : public testing::Test {
protected:
    void SetUp() override
    {
        // Takes the place of the real box: each message is kept as title, flags and text joined by
        // bars, and is answered with Ok at once, so no test waits for a person.
        platform::MessageBox::setPresenter([this](std::string_view text, int flags, std::string_view title) {
            m_shown.push_back(std::string(title) + "|" + std::to_string(flags) + "|" + std::string(text));
            return static_cast<int>(platform::MessageBox::Ok);
        });
        platform::MessageBox::setDefaultTitle("bkKorvaleTester");
    }
    // The presenter is shared by the whole program and holds a pointer to this fixture, so it must
    // be removed before the fixture is destroyed.
    void TearDown() override { platform::MessageBox::setPresenter({}); }

    std::vector<std::string> m_shown;
};

TEST_F(SocketLayer, pairedStartAndStopShowNothing)
{
    EXPECT_TRUE(agent::modPing::SocketsInitialize());
    agent::modPing::SocketsCleanup();
    agent::modPing::ICMP_ECHO_REPLY echo{};
    agent::modPing::Ping("255.255.255.255", echo, true);
    EXPECT_TRUE(m_shown.empty());
}

TEST_F(SocketLayer, aStopWithoutAStartShowsTheLayersError)
{
    agent::modPing::SocketsCleanup();
    EXPECT_EQ(m_shown, std::vector<std::string>{"bkKorvaleTester|48|Windows Sockets error occurred in Cleanup."});
}

} // namespace
