#pragma once

#include <cstdint>
#include <optional>

#include "platform/FileDescriptor.h"

namespace korvale::platform {

/// Who owns the other end of a TCP connection made on this machine, and which socket it is, from
/// the kernel's socket diagnostics (NETLINK_SOCK_DIAG), else from /proc/net/tcp. The diagnostics
/// connection is opened once and kept, so a look-up needs no file descriptor of its own.
class PeerCredentials final {
public:
    /// An IPv4 address (host byte order) and port.
    struct Endpoint {
        std::uint32_t address = 0;
        std::uint16_t port = 0;
    };

    /// What one source of socket information knows of the peer's socket.
    struct Lookup {
        bool available = false;           ///< the source could be asked at all
        std::optional<std::uint32_t> uid; ///< the owner, while the socket exists and still has one
        std::uint64_t inode = 0;          ///< the socket's inode while it has an owner, else 0
    };

    /// Opens the socket-diagnostics connection that every look-up of this object uses.
    PeerCredentials();
    ~PeerCredentials();
    PeerCredentials(const PeerCredentials&) = delete;
    PeerCredentials& operator=(const PeerCredentials&) = delete;

    /// The socket bound to peer and connected to local (our end): from the diagnostics, else from
    /// /proc/net/tcp. No owner when no such socket exists or it was already closed (a closed
    /// socket no longer records its owner).
    Lookup lookUp(const Endpoint& peer, const Endpoint& local);

    /// The user id owning the socket bound to peer and connected to local; see lookUp.
    std::optional<std::uint32_t> tcpPeerUid(const Endpoint& peer, const Endpoint& local);

    /// The look-up through the sock_diag netlink interface alone.
    Lookup fromSockDiag(const Endpoint& peer, const Endpoint& local);

    /// The look-up through the text of /proc/net/tcp alone.
    static Lookup fromProcNetTcp(const Endpoint& peer, const Endpoint& local);

private:
    FileDescriptor m_diagnostics;
    std::uint32_t m_sequence = 0;
};

} // namespace korvale::platform
