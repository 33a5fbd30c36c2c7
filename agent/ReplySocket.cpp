/*
 * Sends data over a non-blocking TCP connection, with m_state deciding which step may run. The
 * expected order is Connect, waitForConnected, SendData, waitForSendComplete, waitForPeerClose and
 * Close; a step called in the wrong state returns without touching the socket. The timed steps
 * turn their limit into one deadline, so repeated waits inside a step share it. Errors and
 * time-outs mostly go through fail, after which only Close or a new Connect is of use.
 */
#include "agent/ReplySocket.h"

#include <cerrno>
#include <string>

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvale::agent {

ReplySocket::~ReplySocket()
{
    Close();
}

bool ReplySocket::Connect(std::string_view host, std::int32_t port)
{
    // Dropping the earlier connection first lets the object be reused, and leaves the state
    // sckClosed if a check below fails.
    Close();
    if (port < 1 || port > 65535)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // Only a dotted IPv4 address is accepted; a host name is not resolved and fails here.
    if (inet_pton(AF_INET, std::string(host).c_str(), &address.sin_addr) != 1)
        return false;
    m_socket.reset(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!m_socket.isValid())
        return false;
    if (::connect(m_socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        m_state = sckConnected;
        return true;
    }
    // On a non-blocking socket EINPROGRESS means the handshake goes on in the background, for
    // waitForConnected to finish.
    if (errno != EINPROGRESS)
        return fail();
    m_state = sckConnecting;
    return true;
}

bool ReplySocket::waitForConnected(std::chrono::milliseconds limit)
{
    if (m_state == sckConnected)
        return true;
    if (m_state != sckConnecting)
        return false;
    const short events = waitFor(POLLOUT, std::chrono::steady_clock::now() + limit);
    if (!(events & POLLOUT))
        return fail();
    // A refused connection also makes the socket writable, so only SO_ERROR tells success from
    // failure.
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(m_socket.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
        return fail();
    m_state = sckConnected;
    return true;
}

bool ReplySocket::SendData(std::string_view data, std::chrono::milliseconds limit)
{
    if (m_state != sckConnected)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!data.empty()) {
        // MSG_NOSIGNAL turns a write to a broken connection into an EPIPE error instead of a
        // SIGPIPE that would end the agent.
        const ssize_t sent = ::send(m_socket.get(), data.data(), data.size(), MSG_NOSIGNAL);
        if (sent >= 0) {
            // The kernel may take only part: if 40 of 100 bytes go out, the next round sends the
            // other 60.
            data.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return fail();
        if (!(waitFor(POLLOUT, deadline) & POLLOUT))
            return fail();
    }
    return true;
}

bool ReplySocket::waitForSendComplete(std::chrono::milliseconds limit)
{
    if (m_state != sckConnected)
        return false;
    // Sent means acknowledged by the peer: until then a reset would still lose the report.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int unacknowledged = 0;
        if (::ioctl(m_socket.get(), SIOCOUTQ, &unacknowledged) != 0)
            return fail();
        if (unacknowledged == 0)
            return true;
        // With no events requested, poll reports only errors and hang-ups; its 1 ms time-out also
        // paces the loop between queue checks.
        pollfd descriptor{m_socket.get(), 0, 0};
        if (::poll(&descriptor, 1, 1) > 0 && (descriptor.revents & (POLLERR | POLLHUP)))
            return fail();
        if (std::chrono::steady_clock::now() >= deadline)
            return fail();
    }
}

void ReplySocket::waitForPeerClose(std::chrono::milliseconds limit)
{
    if (m_state != sckConnected)
        return;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const short events = waitFor(POLLIN, deadline);
        if (events == 0 || (events & (POLLERR | POLLNVAL)))
            return;
        char buffer[64];
        const ssize_t got = ::recv(m_socket.get(), buffer, sizeof buffer, 0);
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
            return;
    }
}

bool ReplySocket::Close()
{
    // The state is closed even when the reset reports an error, so a caller looping until
    // sckClosed ends.
    m_state = sckClosed;
    return m_socket.reset();
}

short ReplySocket::waitFor(short events, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        const auto remaining =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (remaining.count() <= 0)
            return 0;
        pollfd descriptor{m_socket.get(), events, 0};
        const int ready = ::poll(&descriptor, 1, static_cast<int>(remaining.count()));
        // This can include POLLERR or POLLHUP, which poll reports unasked, so callers test for the
        // bits they need.
        if (ready > 0)
            return descriptor.revents;
        if (ready < 0 && errno != EINTR)
            return POLLERR;
    }
}

bool ReplySocket::fail()
{
    // Only the state changes; the descriptor stays open until Close.
    m_state = sckError;
    return false;
}

} // namespace korvale::agent
