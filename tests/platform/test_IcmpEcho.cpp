/*
 * Tests IcmpEcho in two settings: on the host's own loopback, and in a forked child that enters a
 * private network where time-outs and routing errors can be produced at will. The child fills a
 * NamespaceReport, writes it to a pipe and exits; the parent makes the assertions, since a failure
 * recorded in the child would be lost with it. Within the child the order counts: answers and
 * missing routes are measured first, then the kernel is told to ignore echo requests while a
 * thread plays the unreachable router. Hosts that deny the sockets or the namespace skip the tests
 * that need them.
 */
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/HostResolver.h"
#include "platform/IcmpEcho.h"
#include "tests/support/PrivateNetwork.h"

using namespace korvale;

namespace {

using platform::HostResolver;
using platform::IcmpEcho;
using namespace std::chrono_literals;

// The agent's payload.
constexpr std::string_view Payload = "Ping me baby, ping me";

// Network byte order, the form that send takes and that Reply::address holds.
std::uint32_t address(const char* dotted)
{
    return HostResolver::inetAddr(dotted);
}

TEST(IcmpEcho, loopbackAnswersWithThePayloadEchoed)
{
    IcmpEcho echo;
    if (!echo.isOpen())
        GTEST_SKIP() << "no ICMP socket: net.ipv4.ping_group_range excludes this user and it lacks CAP_NET_RAW";

    IcmpEcho::Reply reply;
    EXPECT_EQ(echo.send(address("127.0.0.1"), Payload, reply), IcmpEcho::Success);
    EXPECT_EQ(reply.status, 0u);
    EXPECT_EQ(reply.address, address("127.0.0.1"));
    ASSERT_EQ(reply.dataSize, Payload.size());
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(reply.data.data()), reply.dataSize), Payload);
    EXPECT_GT(reply.ttl, 0);

    // The same handle serves request after request.
    EXPECT_EQ(echo.send(address("127.0.0.1"), "second", reply), IcmpEcho::Success);
    // The length of "second"; a size left over from the 21-byte payload before it would show here.
    EXPECT_EQ(reply.dataSize, 6);
}

TEST(IcmpEcho, payloadLargerThanTheReplyRoomIsNotSent)
{
    IcmpEcho echo;
    if (!echo.isOpen())
        GTEST_SKIP() << "no ICMP socket available";
    IcmpEcho::Reply reply;
    // One byte more than a Reply can hold, the smallest size that must be refused.
    const std::string payload(IcmpEcho::MaxReplyData + 1, 'x');
    EXPECT_EQ(echo.send(address("127.0.0.1"), payload, reply), IcmpEcho::BufferTooSmall);
}

// What happened inside the network namespace, per socket kind, passed back through a pipe.
struct NamespaceReport {
    // Empty if the set-up worked, else the reason. The struct holds plain arrays only, because its
    // bytes go through the pipe as they are.
    char failure[160] = {};
    // Here and in the arrays below, index 0 is the datagram socket and index 1 the raw one.
    bool opened[2] = {};
    std::int32_t answered[2] = {};
    std::uint16_t echoedSize[2] = {};
    std::int32_t ignored[2] = {};
    std::int64_t ignoredMilliseconds[2] = {};
    std::int32_t unreachable[2] = {};
    std::uint32_t unreachableReporter[2] = {};
    std::int32_t noRoute[2] = {};
};

bool writeFile(const char* path, const std::string& text)
{
    std::ofstream out(path);
    out << text;
    // Closing before the check flushes the buffer, so a value that the kernel refuses under /proc
    // shows as false.
    out.close();
    return static_cast<bool>(out);
}

// The Internet checksum: the complement of the ones' complement sum of big-endian 16-bit words, an
// odd last byte being padded with zero. The bytes 3, 1 and then zeros sum to 0x0301 and give
// 0xFCFE.
std::uint16_t checksum(const std::vector<std::uint8_t>& bytes)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 2)
        sum += (bytes[i] << 8) | (i + 1 < bytes.size() ? bytes[i + 1] : 0);
    // Adding the carry back can carry again, hence the loop: 0x1FFFF becomes 0x10000 and then 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

// Plays a router at 127.0.0.3 that answers every echo request for 127.0.0.2 with "host unreachable".
void answerUnreachable(const std::atomic<bool>& stop)
{
    const int fd = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    // A bound raw socket only receives what is addressed to it: sending needs a second one.
    const int sender = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = inet_addr("127.0.0.3");
    bind(sender, reinterpret_cast<sockaddr*>(&self), sizeof self);
    std::vector<std::uint8_t> packet(65536);
    while (!stop) {
        pollfd descriptor{fd, POLLIN, 0};
        // Waits 50 ms at most, so that a set stop flag is soon noticed.
        if (poll(&descriptor, 1, 50) <= 0)
            continue;
        const ssize_t size = recv(fd, packet.data(), packet.size(), 0);
        // The smallest IP header has 20 bytes and the ICMP header 8; the offsets read below rely
        // on both.
        if (size < 28)
            continue;
        // The low four bits count 32-bit words: 5 means 20 bytes.
        const std::size_t headerSize = (packet[0] & 0x0F) * 4u;
        std::uint32_t destination = 0;
        std::memcpy(&destination, &packet[16], 4);
        // Type 8 is an echo request. The test also drops the errors sent below, which pass over
        // the same loopback and reach this socket again.
        if (packet[headerSize] != 8 || destination != inet_addr("127.0.0.2"))
            continue;
        // Type 3, code 1: host unreachable. The checksum bytes stay zero until the sum is taken.
        // The request's IP header and its first 8 bytes follow, which let the receiver match the
        // error to its request.
        std::vector<std::uint8_t> error{3, 1, 0, 0, 0, 0, 0, 0};
        error.insert(error.end(), packet.begin(), packet.begin() + static_cast<std::ptrdiff_t>(headerSize + 8));
        const std::uint16_t sum = checksum(error);
        error[2] = static_cast<std::uint8_t>(sum >> 8);
        error[3] = static_cast<std::uint8_t>(sum & 0xFF);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        std::memcpy(&to.sin_addr.s_addr, &packet[12], 4);
        sendto(sender, error.data(), error.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    close(sender);
    close(fd);
}

void runInNamespace(NamespaceReport& report)
{
    std::string failure = testsupport::describe(testsupport::enterPrivateNetwork());
    // Datagram ICMP for our group, so both kinds of socket can be tried here.
    const std::string group = std::to_string(getgid());
    if (failure.empty() && !writeFile("/proc/sys/net/ipv4/ping_group_range", group + ' ' + group))
        failure = "cannot set net.ipv4.ping_group_range in the namespace";
    // The report then carries nothing but the reason, on which the parent skips the test.
    if (!failure.empty()) {
        std::strncpy(report.failure, failure.c_str(), sizeof report.failure - 1);
        return;
    }

    const IcmpEcho::SocketKind kinds[] = {IcmpEcho::SocketKind::Datagram, IcmpEcho::SocketKind::Raw};
    for (int k = 0; k < 2; ++k) {
        IcmpEcho echo(kinds[k]);
        report.opened[k] = echo.isOpen();
        IcmpEcho::Reply reply;
        report.answered[k] = echo.send(address("127.0.0.1"), Payload, reply);
        report.echoedSize[k] = reply.dataSize;
        // Nothing but lo exists here: every other network has no route.
        report.noRoute[k] = echo.send(address("10.1.2.3"), Payload, reply);
    }

    writeFile("/proc/sys/net/ipv4/icmp_echo_ignore_all", "1");
    std::atomic<bool> stop{false};
    std::thread router(answerUnreachable, std::cref(stop));
    for (int k = 0; k < 2; ++k) {
        IcmpEcho echo(kinds[k]);
        IcmpEcho::Reply reply;
        const auto start = std::chrono::steady_clock::now();
        report.ignored[k] = echo.send(address("127.0.0.1"), Payload, reply);
        report.ignoredMilliseconds[k] =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        report.unreachable[k] = echo.send(address("127.0.0.2"), Payload, reply);
        report.unreachableReporter[k] = reply.address;
    }
    // The thread reads stop by reference, so it must be joined before this frame goes.
    stop = true;
    router.join();
}

TEST(IcmpEcho, inOwnNetworkNamespaceBothSocketKindsReportAnswersTimeOutsAndErrors)
{
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(channel[0]);
        NamespaceReport report;
        runInNamespace(report);
        [[maybe_unused]] const ssize_t n = write(channel[1], &report, sizeof report);
        // Leaves without running the parent's exit handlers or the remaining tests in the child.
        _exit(0);
    }
    // With this copy of the write end closed, a child that dies early makes read return 0 instead
    // of waiting for ever.
    close(channel[1]);
    NamespaceReport report;
    // The report is far smaller than PIPE_BUF, so it is written in one piece and one read gets all
    // of it.
    const ssize_t size = read(channel[0], &report, sizeof report);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(size, static_cast<ssize_t>(sizeof report));
    if (report.failure[0])
        GTEST_SKIP() << "no network namespace of our own (" << report.failure
                     << "); the time-out and error cases need one";

    const char* names[] = {"datagram", "raw"};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(names[k]);
        ASSERT_TRUE(report.opened[k]);
        EXPECT_EQ(report.answered[k], IcmpEcho::Success);
        EXPECT_EQ(report.echoedSize[k], Payload.size());
        EXPECT_EQ(report.noRoute[k], IcmpEcho::DestinationNetUnreachable);
        EXPECT_EQ(report.ignored[k], IcmpEcho::RequestTimedOut);
        // Loose bounds: a time-out must really wait, but must also end.
        EXPECT_GE(report.ignoredMilliseconds[k], 500);
        EXPECT_LT(report.ignoredMilliseconds[k], 5000);
        EXPECT_EQ(report.unreachable[k], IcmpEcho::DestinationHostUnreachable);
        EXPECT_EQ(report.unreachableReporter[k], address("127.0.0.3"));
    }
}

} // namespace
