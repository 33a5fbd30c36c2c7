#pragma once

#include <cstdint>
#include <optional>

namespace platform {

/// Who owns the other end of a TCP connection made on this machine, from the kernel's socket
/// diagnostics (NETLINK_SOCK_DIAG), else from /proc/net/tcp.
class PeerCredentials final {
public:
    PeerCredentials() = delete;

    /// An IPv4 address (host byte order) and port.
    struct Endpoint {
        std::uint32_t address = 0;
        std::uint16_t port = 0;
    };

    /// What one source of socket information knows of the peer's socket.
    struct Lookup {
        bool available = false;           ///< the source could be asked at all
        std::optional<std::uint32_t> uid; ///< the owner, while the socket exists and still has one
    };

    /// The user id owning the socket bound to peer and connected to local (our end); none when no
    /// such socket exists or it was already closed (a closed socket no longer records its owner).
    static std::optional<std::uint32_t> tcpPeerUid(const Endpoint& peer, const Endpoint& local);

    /// The look-up through the sock_diag netlink interface alone.
    static Lookup fromSockDiag(const Endpoint& peer, const Endpoint& local);

    /// The look-up through the text of /proc/net/tcp alone.
    static Lookup fromProcNetTcp(const Endpoint& peer, const Endpoint& local);
};

} // namespace platform
