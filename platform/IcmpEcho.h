#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/FileDescriptor.h"

namespace korvale::platform {

/// ICMP echo (ping) to IPv4 addresses with the outcome codes of the Windows ICMP API. Uses an
/// unprivileged datagram ICMP socket where net.ipv4.ping_group_range allows it, else a raw socket
/// (root or CAP_NET_RAW). One object is one open "ICMP handle".
class IcmpEcho final {
public:
    /// Outcome of an echo request: the Windows IP_* status values, and -1 for "no ICMP handle".
    enum Status : std::int32_t {
        NoHandle = -1,
        Success = 0,
        BufferTooSmall = 11001,
        DestinationNetUnreachable = 11002,
        DestinationHostUnreachable = 11003,
        DestinationProtocolUnreachable = 11004,
        DestinationPortUnreachable = 11005,
        NoResources = 11006,
        PacketTooBig = 11009,
        RequestTimedOut = 11010,
        BadRoute = 11012,
        TtlExpiredTransit = 11013,
        TtlExpiredReassembly = 11014,
        ParameterProblem = 11015,
        SourceQuench = 11016,
        BadDestination = 11018,
        GeneralFailure = 11050,
    };

    enum class SocketKind { Datagram, Raw };

    /// Room for echoed data in a reply (the program's reply buffer holds 250 bytes).
    static constexpr std::size_t MaxReplyData = 250;
    static constexpr std::chrono::milliseconds DefaultTimeout{500};

    /// The fields of the Windows echo reply record (ICMP_ECHO_REPLY) for one request.
    struct Reply {
        std::uint32_t address = 0;       ///< replying host (or the one that reported an error), network byte order
        std::uint32_t status = 0;        ///< a Status value
        std::uint32_t roundTripTime = 0; ///< milliseconds
        std::uint16_t dataSize = 0;      ///< bytes of echoed data in data
        std::uint8_t ttl = 0;
        std::uint8_t tos = 0;
        std::uint8_t flags = 0;       ///< 0x02 when the reply had "don't fragment" set (raw sockets only)
        std::uint8_t optionsSize = 0; ///< bytes of IP options in the reply header (raw sockets only)
        std::array<std::uint8_t, MaxReplyData> data{};
    };

    /// Opens a datagram ICMP socket, or a raw one when datagram ICMP is not allowed.
    IcmpEcho();
    /// Opens only the given kind of socket.
    explicit IcmpEcho(SocketKind kind);
    IcmpEcho(const IcmpEcho&) = delete;
    IcmpEcho& operator=(const IcmpEcho&) = delete;

    /// True when a socket could be opened.
    bool isOpen() const { return m_socket.isValid(); }
    /// The kind of socket in use; nothing when none could be opened.
    std::optional<SocketKind> kind() const;

    /// Sends one echo request with the payload to an IPv4 address (network byte order) and waits up
    /// to the time-out for its answer; fills the reply and returns its status (NoHandle when closed).
    std::int32_t send(std::uint32_t address, std::string_view payload, Reply& reply,
                      std::chrono::milliseconds timeout = DefaultTimeout);

private:
    bool open(SocketKind kind);
    // Each reads one packet; nothing when it does not answer our request.
    std::optional<std::int32_t> readDatagramAnswer(std::uint16_t sequence, Reply& reply);
    std::optional<std::int32_t> readDatagramError(std::uint16_t sequence, Reply& reply);
    std::optional<std::int32_t> readRawPacket(std::uint16_t sequence, Reply& reply);

    FileDescriptor m_socket;
    SocketKind m_kind = SocketKind::Datagram;
    std::uint16_t m_identifier = 0;
};

} // namespace korvale::platform
