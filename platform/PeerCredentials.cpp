#include "platform/PeerCredentials.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "platform/FileDescriptor.h"

namespace korvale::platform {

namespace {

constexpr int kTcpTimeWait = 6;
// A closed socket lingers as a minimal time-wait socket that records no owner; only a full socket
// carries this attribute in its diagnostics.
constexpr unsigned short kShutdownAttribute = INET_DIAG_SHUTDOWN;

// The message that follows a netlink header (what NLMSG_DATA gives, without its C casts).
template <typename Message>
const Message* payloadOf(const nlmsghdr* header)
{
    return reinterpret_cast<const Message*>(reinterpret_cast<const char*>(header) + NLMSG_HDRLEN);
}

bool hasShutdownAttribute(const nlmsghdr* header)
{
    const auto* message = payloadOf<inet_diag_msg>(header);
    const auto payload = static_cast<int>(header->nlmsg_len) - static_cast<int>(NLMSG_LENGTH(sizeof *message));
    int remaining = payload;
    const auto* attribute = reinterpret_cast<const rtattr*>(message + 1);
    for (; RTA_OK(attribute, remaining); attribute = RTA_NEXT(attribute, remaining))
        if (attribute->rta_type == kShutdownAttribute)
            return true;
    return false;
}

} // namespace

PeerCredentials::PeerCredentials()
    : m_diagnostics(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG))
{
    // The kernel answers at once; the limit only guards against a stalled netlink socket.
    timeval limit{1, 0};
    if (m_diagnostics.isValid())
        ::setsockopt(m_diagnostics.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

PeerCredentials::~PeerCredentials() = default;

PeerCredentials::Lookup PeerCredentials::lookUp(const Endpoint& peer, const Endpoint& local)
{
    const Lookup viaNetlink = fromSockDiag(peer, local);
    if (viaNetlink.available)
        return viaNetlink;
    return fromProcNetTcp(peer, local);
}

std::optional<std::uint32_t> PeerCredentials::tcpPeerUid(const Endpoint& peer, const Endpoint& local)
{
    return lookUp(peer, local).uid;
}

PeerCredentials::Lookup PeerCredentials::fromSockDiag(const Endpoint& peer, const Endpoint& local)
{
    Lookup result;
    if (!m_diagnostics.isValid())
        return result;

    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } query{};
    query.header.nlmsg_len = sizeof query;
    query.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    query.header.nlmsg_flags = NLM_F_REQUEST;
    query.header.nlmsg_seq = ++m_sequence;
    query.request.sdiag_family = AF_INET;
    query.request.sdiag_protocol = IPPROTO_TCP;
    query.request.idiag_states = ~0u;
    query.request.id.idiag_sport = htons(peer.port);
    query.request.id.idiag_dport = htons(local.port);
    query.request.id.idiag_src[0] = htonl(peer.address);
    query.request.id.idiag_dst[0] = htonl(local.address);
    query.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    query.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    const auto* kernelAddress = reinterpret_cast<const sockaddr*>(&kernel);
    if (::sendto(m_diagnostics.get(), &query, sizeof query, 0, kernelAddress, sizeof kernel) < 0)
        return result;

    alignas(nlmsghdr) char buffer[8192];
    const nlmsghdr* header = nullptr;
    for (;;) {
        const ssize_t size = ::recv(m_diagnostics.get(), buffer, sizeof buffer, 0);
        if (size < 0 && errno == EINTR)
            continue;
        if (size <= 0)
            return result;
        header = reinterpret_cast<const nlmsghdr*>(buffer);
        if (!NLMSG_OK(header, static_cast<unsigned>(size)))
            return result;
        // An answer to an earlier question that came after its time limit: not ours.
        if (header->nlmsg_seq == m_sequence)
            break;
    }
    if (header->nlmsg_type == NLMSG_ERROR) {
        const auto* error = payloadOf<nlmsgerr>(header);
        // No such socket is an answer; anything else (no diag module, refused) means "ask elsewhere".
        result.available = error->error == -ENOENT;
        return result;
    }
    if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY || header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
        return result;
    result.available = true;
    const auto* message = payloadOf<inet_diag_msg>(header);
    if (message->idiag_state != kTcpTimeWait && hasShutdownAttribute(header)) {
        result.uid = message->idiag_uid;
        result.inode = message->idiag_inode;
    }
    return result;
}

PeerCredentials::Lookup PeerCredentials::fromProcNetTcp(const Endpoint& peer, const Endpoint& local)
{
    Lookup result;
    std::ifstream table("/proc/net/tcp");
    if (!table)
        return result;
    result.available = true;

    // The table prints each address as the raw network-order word read in host order.
    char wantedLocal[32];
    char wantedRemote[32];
    std::snprintf(wantedLocal, sizeof wantedLocal, "%08X:%04X", static_cast<unsigned>(htonl(peer.address)),
                  static_cast<unsigned>(peer.port));
    std::snprintf(wantedRemote, sizeof wantedRemote, "%08X:%04X", static_cast<unsigned>(htonl(local.address)),
                  static_cast<unsigned>(local.port));

    std::string line;
    std::getline(table, line); // heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;)
            words.push_back(word);
        // sl local remote st tx:rx tr:when retrnsmt uid timeout inode ...
        if (words.size() < 10 || words[1] != wantedLocal || words[2] != wantedRemote)
            continue;
        const int state = static_cast<int>(std::strtol(words[3].c_str(), nullptr, 16));
        // Time-wait lines end after the reference count and address: they print no owner.
        constexpr std::size_t kTimeWaitFieldCount = 12;
        if (state == kTcpTimeWait || words.size() <= kTimeWaitFieldCount)
            return result;
        result.uid = static_cast<std::uint32_t>(std::strtoul(words[7].c_str(), nullptr, 10));
        result.inode = std::strtoull(words[9].c_str(), nullptr, 10);
        return result;
    }
    return result;
}

} // namespace korvale::platform
