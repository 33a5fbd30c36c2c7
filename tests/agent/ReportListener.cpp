/*
 * Plays the receiving end of a report on loopback. The constructor binds and listens, and
 * receive() takes one connection and drains it, with a single deadline covering both the wait and
 * the reading. The kernel picks the port, so tests running side by side do not collide. The same
 * binding helper, used without listen(), yields a port that refuses connections.
 */
#include "tests/agent/ReportListener.h"

#include <cerrno>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvale::agenttest {

namespace {

// Port 0 in the zeroed address makes the kernel choose a free port, which getsockname() then reads
// back. The caller owns the returned descriptor.
int boundLoopbackSocket(std::uint16_t& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("cannot create a socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot bind to 127.0.0.1");
    }
    port = ntohs(address.sin_port);
    return fd;
}

// A passed deadline gives 0, since poll() would take a negative number as waiting without limit.
int remainingMilliseconds(std::chrono::steady_clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

ReportListener::ReportListener(int backlog)
{
    m_socket = boundLoopbackSocket(m_port);
    // The destructor does not run when a constructor throws, so the socket is closed here.
    if (::listen(m_socket, backlog) != 0) {
        ::close(m_socket);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
}

ReportListener::~ReportListener()
{
    ::close(m_socket);
}

std::optional<std::string> ReportListener::receive(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    pollfd listening{m_socket, POLLIN, 0};
    if (::poll(&listening, 1, remainingMilliseconds(deadline)) <= 0)
        return std::nullopt;
    const int client = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
        return std::nullopt;
    m_acceptedAt = std::chrono::steady_clock::now();
    std::string bytes;
    for (;;) {
        pollfd connection{client, POLLIN, 0};
        // Running out of time here still returns the bytes so far, so a silent peer gives an empty
        // string and not nullopt.
        if (::poll(&connection, 1, remainingMilliseconds(deadline)) <= 0)
            break;
        char buffer[256];
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(client);
    return bytes;
}

int ReportListener::reserveClosedPort(std::uint16_t& port)
{
    return boundLoopbackSocket(port);
}

} // namespace korvale::agenttest
