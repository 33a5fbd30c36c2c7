#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace korvale::agenttest {

/// Korvale's side of a report: a TCP listener on 127.0.0.1 at an ephemeral port.
class ReportListener final {
public:
    /// Listens with the given backlog; throws when it cannot.
    explicit ReportListener(int backlog = 16);
    ~ReportListener();
    ReportListener(const ReportListener&) = delete;
    ReportListener& operator=(const ReportListener&) = delete;

    std::uint16_t port() const { return m_port; }
    /// The bytes of the first connection accepted within timeout, read until the peer closes it;
    /// nothing when no connection comes.
    std::optional<std::string> receive(std::chrono::milliseconds timeout);
    /// When the first connection was accepted by receive().
    std::chrono::steady_clock::time_point acceptedAt() const { return m_acceptedAt; }

    /// A port on 127.0.0.1 that is bound but not listening, so connecting to it is refused; it
    /// stays reserved while the returned descriptor is open.
    static int reserveClosedPort(std::uint16_t& port);

private:
    int m_socket = -1;
    std::uint16_t m_port = 0;
    std::chrono::steady_clock::time_point m_acceptedAt;
};

} // namespace korvale::agenttest
