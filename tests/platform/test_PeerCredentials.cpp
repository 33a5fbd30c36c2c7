// Who owns the other end of a loopback TCP connection.
#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/PeerCredentials.h"

using namespace korvale;

using platform::PeerCredentials;

namespace {

// In host byte order, like the Endpoint fields; it needs htonl on its way into a sockaddr.
constexpr std::uint32_t kLoopback = INADDR_LOOPBACK;

// Gives the far end of the connection if peer is set, else the socket's own end, in host byte
// order. What is the peer for the accepted socket is the client's own end, so one descriptor
// yields both halves of a lookup.
PeerCredentials::Endpoint endpointOf(int fd, bool peer)
{
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (peer)
        ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size);
    else
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    return {ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
}

// A loopback listener on a port of the kernel's choosing, so that tests do not collide over a
// fixed number. Its backlog lets one thread connect first and accept afterwards, since the kernel
// completes the handshake by itself. Descriptors from connectClient and accept belong to the
// caller; the listener closes only its own.
class Listener final {
public:
    Listener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(kLoopback);
        ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::listen(m_fd, 4);
        m_address = address;
        // The bind asked for port 0; only getsockname tells which port was given, and clients need
        // it to connect.
        socklen_t size = sizeof m_address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&m_address), &size);
    }
    ~Listener() { ::close(m_fd); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    int connectClient() const
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::connect(fd, reinterpret_cast<const sockaddr*>(&m_address), sizeof m_address);
        return fd;
    }
    int accept() const { return ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC); }
    const sockaddr_in& address() const { return m_address; }

private:
    int m_fd = -1;
    sockaddr_in m_address{};
};

TEST(PeerCredentials, anOpenConnectionOfThisProcessBelongsToItsUser)
{
    PeerCredentials credentials;
    Listener listener;
    const int client = listener.connectClient();
    const int server = listener.accept();
    // Seen from the accepted socket: peer is the client's end, whose owner is sought, and local is
    // the server's end.
    const auto peer = endpointOf(server, true);
    const auto local = endpointOf(server, false);

    EXPECT_EQ(credentials.tcpPeerUid(peer, local), ::geteuid());
    // Netlink and /proc/net/tcp are also asked one by one, so each has to give the answer by
    // itself.
    const auto viaNetlink = credentials.fromSockDiag(peer, local);
    EXPECT_TRUE(viaNetlink.available);
    EXPECT_EQ(viaNetlink.uid, ::geteuid());
    const auto viaProc = PeerCredentials::fromProcNetTcp(peer, local);
    EXPECT_TRUE(viaProc.available);
    EXPECT_EQ(viaProc.uid, ::geteuid());
    // Our own end, looked up the other way round, is not the peer.
    EXPECT_EQ(credentials.tcpPeerUid(local, peer), ::geteuid());
    ::close(client);
    ::close(server);
}

TEST(PeerCredentials, namesThePeersSocketWithoutOpeningADescriptorOfItsOwn)
{
    // Made before the limit drops, so that whatever it has to open is open by then.
    PeerCredentials credentials;
    Listener listener;
    const int client = listener.connectClient();
    const int server = listener.accept();
    struct stat clientSocket {};
    // For a socket, st_ino is the number that sock_diag and /proc/net/tcp report as its inode.
    ASSERT_EQ(::fstat(client, &clientSocket), 0);

    // No descriptor can be opened: the lowest free number is the limit.
    int lowestFree = 0;
    while (::fcntl(lowestFree, F_GETFD) != -1)
        ++lowestFree;
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit exhausted = saved;
    // The limit is one above the highest number that may be given out. With 0 to 8 open,
    // lowestFree is 9 and a limit of 9 refuses any new descriptor, while those already open go on
    // working.
    exhausted.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &exhausted), 0);
    // Proves that the table is full; otherwise the lookup could open a descriptor unnoticed.
    // Nothing is asserted until the old limit is back, because an early return would leave the
    // whole process without free descriptors.
    const int probe = ::dup(0);
    const auto lookup = credentials.lookUp(endpointOf(server, true), endpointOf(server, false));
    ::setrlimit(RLIMIT_NOFILE, &saved);

    EXPECT_EQ(probe, -1) << "the descriptor table was not full";
    EXPECT_EQ(lookup.uid, ::geteuid());
    EXPECT_EQ(lookup.inode, clientSocket.st_ino);
    // Reads a file under /proc and so needs a free descriptor, which is why it runs only now.
    EXPECT_EQ(PeerCredentials::fromProcNetTcp(endpointOf(server, true), endpointOf(server, false)).inode,
              clientSocket.st_ino);
    if (probe >= 0)
        ::close(probe);
    ::close(client);
    ::close(server);
}

TEST(PeerCredentials, aPeerThatHasClosedNoLongerHasAnOwner)
{
    PeerCredentials credentials;
    Listener listener;
    const int client = listener.connectClient();
    const int server = listener.accept();
    // Taken while the connection stands, as a closed descriptor can no longer be asked for its
    // ends.
    const auto peer = endpointOf(server, true);
    const auto local = endpointOf(server, false);
    ::close(client);
    ::close(server); // the client's socket moves on to TIME_WAIT, which records no owner

    // The kernel may need a moment to move the socket on, so this polls every 10 ms for up to 5
    // seconds; the checks after the loop decide.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (credentials.tcpPeerUid(peer, local) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(credentials.tcpPeerUid(peer, local), std::nullopt);
    EXPECT_EQ(PeerCredentials::fromProcNetTcp(peer, local).uid, std::nullopt);
}

TEST(PeerCredentials, aConnectionThatDoesNotExistHasNoOwner)
{
    PeerCredentials credentials;
    Listener listener;
    // Nothing has connected to the listener from port 1.
    const PeerCredentials::Endpoint nowhere{kLoopback, 1};
    const PeerCredentials::Endpoint local{kLoopback, ntohs(listener.address().sin_port)};
    const auto viaNetlink = credentials.fromSockDiag(nowhere, local);
    // available says that the source could be asked, uid whether it knew the connection: finding
    // no match is not a failed lookup.
    EXPECT_TRUE(viaNetlink.available);
    EXPECT_EQ(viaNetlink.uid, std::nullopt);
    EXPECT_EQ(PeerCredentials::fromProcNetTcp(nowhere, local).uid, std::nullopt);
}

TEST(PeerCredentials, anotherUsersConnectionNamesThatUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "connecting as another user needs root";
    PeerCredentials credentials;
    Listener listener;
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // Must come before the socket is made, since a socket takes its owner from the process
        // that creates it.
        if (::setuid(65534) != 0)
            ::_exit(2);
        const int fd = listener.connectClient();
        char done = 0;
        // Hold the connection until the parent has looked.
        ::close(gate[1]);
        // Returns with end of file when the parent closes gate[1]. The child had to close its own
        // copy first, or the read would never end.
        [[maybe_unused]] const auto got = ::read(gate[0], &done, 1);
        ::close(fd);
        ::_exit(0);
    }
    ::close(gate[0]);
    // Returns once the child has connected, so the lookups below see a live connection.
    const int server = listener.accept();
    const auto peer = endpointOf(server, true);
    const auto local = endpointOf(server, false);
    EXPECT_EQ(credentials.tcpPeerUid(peer, local), 65534u);
    EXPECT_EQ(PeerCredentials::fromProcNetTcp(peer, local).uid, 65534u);
    ::close(gate[1]);
    ::waitpid(child, nullptr, 0);
    ::close(server);
}

} // namespace
