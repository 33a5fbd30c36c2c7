#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

#include "platform/FileDescriptor.h"

namespace korvale::agent {

/// The agent's TCP client for its one report (the design's sckReply): a plain non-blocking socket
/// whose waits are bounded, so a Korvale that never answers cannot keep an agent alive.
class ReplySocket final {
public:
    /// The socket states the agent looks at.
    enum State : std::int32_t { sckClosed = 0, sckConnecting = 6, sckConnected = 7, sckError = 9 };

    ReplySocket() = default;
    ~ReplySocket();
    ReplySocket(const ReplySocket&) = delete;
    ReplySocket& operator=(const ReplySocket&) = delete;

    /// The present state.
    State state() const { return m_state; }
    /// Starts connecting to an IPv4 host and port; false when the request itself fails.
    bool Connect(std::string_view host, std::int32_t port);
    /// Waits until the connection is made; false on error, on a close, or when the limit passes.
    bool waitForConnected(std::chrono::milliseconds limit);
    /// Hands all of data to the connection within the limit; false on error.
    bool SendData(std::string_view data, std::chrono::milliseconds limit);
    /// Waits until the peer has acknowledged everything sent; false on error or when the limit passes.
    bool waitForSendComplete(std::chrono::milliseconds limit);
    /// Waits until the peer closes its end (or the limit passes), reading and dropping anything it sends.
    void waitForPeerClose(std::chrono::milliseconds limit);
    /// Closes the socket; false when closing reported an error.
    bool Close();

private:
    // Waits for events on the socket until the deadline; the events seen, 0 when the time ran out.
    short waitFor(short events, std::chrono::steady_clock::time_point deadline);
    bool fail();

    platform::FileDescriptor m_socket;
    State m_state = sckClosed;
};

} // namespace korvale::agent
