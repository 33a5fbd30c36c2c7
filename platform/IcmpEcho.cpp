/*
 * Sends one ICMP echo request at a time and waits for the packet that answers it. send() empties
 * the socket of old packets, sends, then polls until the deadline and hands a wake-up to a reader:
 * readRawPacket for a raw socket, readDatagramError and readDatagramAnswer for a datagram one. A
 * reader returns nothing for a packet that belongs to another request, and the wait goes on.
 * Requests are matched by a sequence number from a counter shared by the whole process, and on raw
 * sockets also by m_identifier, which open() sets. Statuses come from the ICMP type and code or
 * from errno.
 */
#include "platform/IcmpEcho.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include <linux/errqueue.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvale::platform {

namespace {

constexpr std::uint8_t EchoReplyType = 0;
constexpr std::uint8_t UnreachableType = 3;
constexpr std::uint8_t SourceQuenchType = 4;
constexpr std::uint8_t EchoRequestType = 8;
constexpr std::uint8_t TimeExceededType = 11;
constexpr std::uint8_t ParameterProblemType = 12;
constexpr std::size_t IcmpHeaderSize = 8;
// An IPv4 header without options; options make it longer, up to 60 bytes.
constexpr std::size_t IpHeaderMinSize = 20;
// Larger than the longest IPv4 packet (65535 bytes), so a read never cuts one off.
constexpr std::size_t PacketBufferSize = 65536;

std::uint16_t readBe16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

void writeBe16(std::uint8_t* p, std::uint16_t value)
{
    p[0] = static_cast<std::uint8_t>(value >> 8);
    p[1] = static_cast<std::uint8_t>(value & 0xFF);
}

// The one's-complement sum of big-endian 16-bit words, inverted. The caller must have zeroed the
// checksum field first. For the bytes 08 00 00 00 12 34 00 01 the words add up to 0x1A35 and the
// result is 0xE5CA.
std::uint16_t internetChecksum(const std::vector<std::uint8_t>& bytes)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        sum += readBe16(&bytes[i]);
    if (bytes.size() % 2)
        sum += static_cast<std::uint32_t>(bytes.back()) << 8;
    // One fold can carry again: 0x1FFFF becomes 0x10000, then 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

// The status an ICMP error message stands for; nothing for messages that are no final answer.
std::optional<std::int32_t> statusForError(std::uint8_t type, std::uint8_t code)
{
    switch (type) {
    case UnreachableType:
        switch (code) {
        case 0:
        case 6:
        case 9:
        case 11:
            return IcmpEcho::DestinationNetUnreachable;
        case 2:
            return IcmpEcho::DestinationProtocolUnreachable;
        case 3:
            return IcmpEcho::DestinationPortUnreachable;
        case 4:
            return IcmpEcho::PacketTooBig;
        case 5:
            return IcmpEcho::BadRoute;
        // Code 1 and every code without a case above count as an unreachable host.
        default:
            return IcmpEcho::DestinationHostUnreachable;
        }
    case TimeExceededType:
        return code == 0 ? IcmpEcho::TtlExpiredTransit : IcmpEcho::TtlExpiredReassembly;
    case ParameterProblemType:
        return IcmpEcho::ParameterProblem;
    case SourceQuenchType:
        return IcmpEcho::SourceQuench;
    default:
        return std::nullopt;
    }
}

// Maps errno from a failed sendto(), and from errors the kernel queued locally, to the same status
// values that ICMP errors give; an errno without a case becomes GeneralFailure.
std::int32_t statusForSendError(int error)
{
    switch (error) {
    case ENETUNREACH:
        return IcmpEcho::DestinationNetUnreachable;
    case EHOSTUNREACH:
        return IcmpEcho::DestinationHostUnreachable;
    case EACCES:
    case EPERM:
        return IcmpEcho::BadDestination;
    case EMSGSIZE:
        return IcmpEcho::PacketTooBig;
    case ENOBUFS:
    case ENOMEM:
        return IcmpEcho::NoResources;
    default:
        return IcmpEcho::GeneralFailure;
    }
}

// Gives each request a number from one counter for the whole process, so two objects do not wait
// for the same one until it wraps after 65536 requests. The pid sets the start: 1000 * 7919 =
// 7919000 leaves 54680 in 16 bits.
std::uint16_t nextSequence()
{
    static std::atomic<std::uint16_t> sequence{static_cast<std::uint16_t>(getpid() * 7919u)};
    return sequence.fetch_add(1, std::memory_order_relaxed);
}

std::uint16_t nextRawIdentifier()
{
    // Raw sockets see every ICMP packet of the host: the identifier tells our replies apart from
    // those of other processes and of other objects in this one.
    static std::atomic<std::uint16_t> counter{0};
    // The shift puts the counter's low five bits into bits 11 to 15, so 32 objects in a row get
    // different identifiers before they repeat. Pid 1234 (0x04D2) with counter 1 gives 0x0CD2.
    return static_cast<std::uint16_t>(getpid() ^ (counter.fetch_add(1, std::memory_order_relaxed) << 11));
}

// Cuts the data to the room in the reply, so dataSize can be less than what arrived; the bytes
// after it stay as they were, which is zero after the reset in send().
void copyEchoedData(IcmpEcho::Reply& reply, const std::uint8_t* data, std::size_t size)
{
    const std::size_t copied = std::min(size, IcmpEcho::MaxReplyData);
    std::memcpy(reply.data.data(), data, copied);
    reply.dataSize = static_cast<std::uint16_t>(copied);
}

} // namespace

// Failure of both kinds leaves the object closed; send() then answers NoHandle.
IcmpEcho::IcmpEcho()
{
    if (!open(SocketKind::Datagram))
        open(SocketKind::Raw);
}

IcmpEcho::IcmpEcho(SocketKind kind)
{
    open(kind);
}

std::optional<IcmpEcho::SocketKind> IcmpEcho::kind() const
{
    if (!m_socket.isValid())
        return std::nullopt;
    return m_kind;
}

// Members change only after socket() succeeded, so a failed attempt leaves the object as it was
// for the next kind.
bool IcmpEcho::open(SocketKind kind)
{
    const int type = kind == SocketKind::Datagram ? SOCK_DGRAM : SOCK_RAW;
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_ICMP);
    if (fd < 0)
        return false;
    const int on = 1;
    if (kind == SocketKind::Datagram) {
        // Unreachable and time-exceeded answers reach a datagram socket only through its error queue.
        setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
        setsockopt(fd, IPPROTO_IP, IP_RECVTTL, &on, sizeof on);
        setsockopt(fd, IPPROTO_IP, IP_RECVTOS, &on, sizeof on);
    } else {
        // Let through only what can answer an echo request; the rest is never read at all.
        icmp_filter filter{};
        // A set bit blocks its type, hence the inversion: bits 0, 3, 4, 11 and 12 make 0x1819, and
        // the filter 0xFFFFE7E6 blocks the rest, echo requests included.
        filter.data = ~((1u << EchoReplyType) | (1u << UnreachableType) | (1u << SourceQuenchType)
                        | (1u << TimeExceededType) | (1u << ParameterProblemType));
        setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
        m_identifier = nextRawIdentifier();
    }
    m_socket.reset(fd);
    m_kind = kind;
    return true;
}

std::int32_t IcmpEcho::send(std::uint32_t address, std::string_view payload, Reply& reply,
                            std::chrono::milliseconds timeout)
{
    reply = Reply{};
    reply.address = address;
    if (!m_socket.isValid()) {
        reply.status = static_cast<std::uint32_t>(NoHandle);
        return NoHandle;
    }
    if (payload.size() > MaxReplyData) {
        reply.status = BufferTooSmall;
        return BufferTooSmall;
    }

    const std::uint16_t sequence = nextSequence();
    std::vector<std::uint8_t> packet(IcmpHeaderSize + payload.size(), 0);
    packet[0] = EchoRequestType;
    writeBe16(&packet[4], m_identifier); // a datagram socket puts its own identifier here
    writeBe16(&packet[6], sequence);
    std::memcpy(packet.data() + IcmpHeaderSize, payload.data(), payload.size());
    // Must come last, since the sum covers the other fields and needs its own two bytes still
    // zero.
    writeBe16(&packet[2], internetChecksum(packet));

    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_addr.s_addr = address;

    // Answers to earlier requests (late replies, errors) must not count for this one.
    std::vector<std::uint8_t> drain(PacketBufferSize);
    // Both queues are emptied before sendto(), so nothing that answers this request can be thrown
    // away. The limit of 1024 reads keeps a steady flow of packets from holding the caller here.
    for (const int flags : {static_cast<int>(MSG_DONTWAIT), MSG_DONTWAIT | MSG_ERRQUEUE}) {
        // A pending socket error fails one recv() and is cleared by it: keep going until empty.
        for (int i = 0; i < 1024; ++i) {
            if (::recv(m_socket.get(), drain.data(), drain.size(), flags) < 0
                && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
        }
    }

    // Taken before sendto(), so the deadline and the round trip include the time of the call
    // itself.
    const auto sent = std::chrono::steady_clock::now();
    if (::sendto(m_socket.get(), packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&destination),
                 sizeof destination)
        < 0) {
        reply.status = static_cast<std::uint32_t>(statusForSendError(errno));
        return static_cast<std::int32_t>(reply.status);
    }

    const auto deadline = sent + timeout;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            break;
        // Rounded up: 0.4 ms left would otherwise become a poll() of 0 ms and spin until the
        // deadline.
        const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        pollfd descriptor{m_socket.get(), POLLIN, 0};
        const int ready = ::poll(&descriptor, 1, static_cast<int>(remaining.count()));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            reply.status = GeneralFailure;
            return GeneralFailure;
        }
        if (ready == 0)
            continue;

        std::optional<std::int32_t> status;
        if (m_kind == SocketKind::Raw) {
            status = readRawPacket(sequence, reply);
        } else {
            // Errors are read before answers; when the error belongs to an older request, an
            // answer waiting beside it is still read in the same round.
            if (descriptor.revents & POLLERR) {
                status = readDatagramError(sequence, reply);
                // A pending socket error would keep poll() waking up until the deadline.
                int pending = 0;
                socklen_t pendingSize = sizeof pending;
                getsockopt(m_socket.get(), SOL_SOCKET, SO_ERROR, &pending, &pendingSize);
            }
            if (!status && (descriptor.revents & POLLIN))
                status = readDatagramAnswer(sequence, reply);
        }
        if (status) {
            const auto elapsed = std::chrono::steady_clock::now() - sent;
            // Cut to whole milliseconds, so an answer after 0.9 ms reports 0.
            reply.roundTripTime =
                static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
            reply.status = static_cast<std::uint32_t>(*status);
            return *status;
        }
    }
    reply = Reply{};
    reply.address = address;
    reply.status = RequestTimedOut;
    return RequestTimedOut;
}

std::optional<std::int32_t> IcmpEcho::readDatagramAnswer(std::uint16_t sequence, Reply& reply)
{
    std::vector<std::uint8_t> buffer(PacketBufferSize);
    sockaddr_in source{};
    alignas(cmsghdr) char control[256];
    iovec vector{buffer.data(), buffer.size()};
    msghdr message{};
    message.msg_name = &source;
    message.msg_namelen = sizeof source;
    message.msg_iov = &vector;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // recvmsg() rather than recv(), because TTL and TOS come as control messages; the data starts
    // at the ICMP header, without an IP header.
    const ssize_t size = ::recvmsg(m_socket.get(), &message, MSG_DONTWAIT);
    if (size < static_cast<ssize_t>(IcmpHeaderSize))
        return std::nullopt;
    // The kernel hands a datagram socket only echo replies that carry its own identifier.
    if (buffer[0] != EchoReplyType || readBe16(&buffer[6]) != sequence)
        return std::nullopt;

    reply.address = source.sin_addr.s_addr;
    copyEchoedData(reply, buffer.data() + IcmpHeaderSize, static_cast<std::size_t>(size) - IcmpHeaderSize);
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != IPPROTO_IP)
            continue;
        if (header->cmsg_type == IP_TTL) {
            int ttl = 0;
            // IP_TTL arrives as an int, IP_TOS as a single byte, so the two are read differently.
            std::memcpy(&ttl, CMSG_DATA(header), sizeof ttl);
            reply.ttl = static_cast<std::uint8_t>(ttl);
        } else if (header->cmsg_type == IP_TOS) {
            reply.tos = *reinterpret_cast<const std::uint8_t*>(CMSG_DATA(header));
        }
    }
    return Success;
}

// Reads one entry of the error queue: the data is the request that failed, the reason is in the
// IP_RECVERR control message. The address in the reply changes only when an ICMP error names the
// host that sent it; a local error keeps the destination.
std::optional<std::int32_t> IcmpEcho::readDatagramError(std::uint16_t sequence, Reply& reply)
{
    std::vector<std::uint8_t> buffer(PacketBufferSize);
    alignas(cmsghdr) char control[512];
    iovec vector{buffer.data(), buffer.size()};
    msghdr message{};
    message.msg_iov = &vector;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t size = ::recvmsg(m_socket.get(), &message, MSG_DONTWAIT | MSG_ERRQUEUE);
    if (size < static_cast<ssize_t>(IcmpHeaderSize))
        return std::nullopt;
    // The queued packet is our own request that the error answers.
    if (buffer[0] != EchoRequestType || readBe16(&buffer[6]) != sequence)
        return std::nullopt;

    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != IPPROTO_IP || header->cmsg_type != IP_RECVERR)
            continue;
        sock_extended_err error{};
        std::memcpy(&error, CMSG_DATA(header), sizeof error);
        if (error.ee_origin == SO_EE_ORIGIN_LOCAL)
            return statusForSendError(static_cast<int>(error.ee_errno));
        if (error.ee_origin != SO_EE_ORIGIN_ICMP)
            return std::nullopt;
        const auto status = statusForError(error.ee_type, error.ee_code);
        if (!status)
            return std::nullopt;
        sockaddr_in offender{};
        std::memcpy(&offender, SO_EE_OFFENDER(reinterpret_cast<sock_extended_err*>(CMSG_DATA(header))),
                    sizeof offender);
        if (offender.sin_family == AF_INET)
            reply.address = offender.sin_addr.s_addr;
        return status;
    }
    return std::nullopt;
}

std::optional<std::int32_t> IcmpEcho::readRawPacket(std::uint16_t sequence, Reply& reply)
{
    std::vector<std::uint8_t> buffer(PacketBufferSize);
    sockaddr_in source{};
    socklen_t sourceSize = sizeof source;
    const ssize_t received = ::recvfrom(m_socket.get(), buffer.data(), buffer.size(), MSG_DONTWAIT,
                                        reinterpret_cast<sockaddr*>(&source), &sourceSize);
    // A raw IPv4 socket delivers the IP header too, so 28 bytes are the least that can hold an
    // ICMP header.
    if (received < static_cast<ssize_t>(IpHeaderMinSize + IcmpHeaderSize))
        return std::nullopt;
    const auto size = static_cast<std::size_t>(received);
    // The low four bits count 32-bit words: 0x45 gives 5 * 4 = 20 bytes.
    const std::size_t headerSize = static_cast<std::size_t>(buffer[0] & 0x0F) * 4;
    if (headerSize < IpHeaderMinSize || size < headerSize + IcmpHeaderSize)
        return std::nullopt;
    const std::uint8_t* icmp = buffer.data() + headerSize;
    const std::size_t icmpSize = size - headerSize;

    if (icmp[0] == EchoReplyType) {
        if (readBe16(icmp + 4) != m_identifier || readBe16(icmp + 6) != sequence)
            return std::nullopt;
        reply.address = source.sin_addr.s_addr;
        reply.tos = buffer[1];
        // 0x4000 is the "don't fragment" bit of the flags and offset field at byte 6.
        reply.flags = (readBe16(&buffer[6]) & 0x4000) ? 0x02 : 0x00;
        reply.ttl = buffer[8];
        reply.optionsSize = static_cast<std::uint8_t>(headerSize - IpHeaderMinSize);
        copyEchoedData(reply, icmp + IcmpHeaderSize, icmpSize - IcmpHeaderSize);
        return Success;
    }

    const auto status = statusForError(icmp[0], icmp[1]);
    if (!status)
        return std::nullopt;
    // An error message quotes the IP header and first 8 bytes of the packet it answers.
    const std::uint8_t* quoted = icmp + IcmpHeaderSize;
    // The quoted lengths come from the packet, so each is checked before it is used to reach the
    // next header: at least 20 bytes for the IP header, then its stated length plus 8.
    const std::size_t quotedSize = icmpSize - IcmpHeaderSize;
    if (quotedSize < IpHeaderMinSize)
        return std::nullopt;
    const std::size_t quotedHeaderSize = static_cast<std::size_t>(quoted[0] & 0x0F) * 4;
    if (quotedHeaderSize < IpHeaderMinSize || quotedSize < quotedHeaderSize + IcmpHeaderSize
        || quoted[9] != IPPROTO_ICMP)
        return std::nullopt;
    const std::uint8_t* request = quoted + quotedHeaderSize;
    if (request[0] != EchoRequestType || readBe16(request + 4) != m_identifier || readBe16(request + 6) != sequence)
        return std::nullopt;
    reply.address = source.sin_addr.s_addr;
    return status;
}

} // namespace korvale::platform
