/*
 * Decides for each incoming connection, before Qt wraps it in a socket, whether the program will
 * talk to it. incomingConnection reads both endpoints from the bare descriptor, looks up the
 * peer's user and socket inode from them, and asks the watched processes whether one holds that
 * inode. setReporters must therefore name the run's processes before their connections come in, or
 * they are refused.
 */
#include "sequencer/ReplyServer.h"

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTcpSocket>

#include "platform/PeerCredentials.h"
#include "platform/WatchedProcesses.h"

namespace korvale::sequencer {

namespace {

bool endpointOf(int descriptor, bool peer, platform::PeerCredentials::Endpoint& endpoint)
{
    sockaddr_in address{};
    socklen_t size = sizeof address;
    const int result = peer ? ::getpeername(descriptor, reinterpret_cast<sockaddr*>(&address), &size)
                            : ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &size);
    // Only IPv4 endpoints count, so a connection taken on an IPv6 socket stays unidentified and is
    // refused.
    if (result != 0 || address.sin_family != AF_INET)
        return false;
    endpoint.address = ntohl(address.sin_addr.s_addr);
    endpoint.port = ntohs(address.sin_port);
    return true;
}

} // namespace

ReplyServer::ReplyServer(QObject* parent)
    : QTcpServer(parent),
      m_acceptedUser(::geteuid()),
      m_credentials(std::make_unique<platform::PeerCredentials>()),
      m_reporters(std::make_unique<platform::WatchedProcesses>())
{
}

ReplyServer::~ReplyServer() = default;

void ReplyServer::setReporters(const std::vector<std::int32_t>& processIds)
{
    m_reporters->watch(processIds);
}

std::vector<std::int32_t> ReplyServer::reporters() const
{
    return m_reporters->processIds();
}

int ReplyServer::openCount()
{
    // Sockets deleted or disconnected since the last call are dropped first, so the list doubles
    // as the count and cannot grow past the limit.
    std::erase_if(m_handedOn, [](const QPointer<QTcpSocket>& socket) {
        return !socket || socket->state() == QAbstractSocket::UnconnectedState;
    });
    return static_cast<int>(m_handedOn.size());
}

void ReplyServer::incomingConnection(qintptr socketDescriptor)
{
    const int descriptor = static_cast<int>(socketDescriptor);
    platform::PeerCredentials::Endpoint peer;
    platform::PeerCredentials::Endpoint local;
    // Checked at once: a peer that has closed its end no longer records its owner and is refused.
    const bool known = endpointOf(descriptor, true, peer) && endpointOf(descriptor, false, local);
    // Counted first, so a flood costs no look-up.
    if (openCount() >= MaxOpenConnections)
        return refuse(descriptor, peer.port, Refusal::TooMany);
    // Unknown endpoints skip the look-up; the empty result has no uid and ends as OtherUser.
    const auto owner = known ? m_credentials->lookUp(peer, local) : platform::PeerCredentials::Lookup{};
    if (!owner.uid || *owner.uid != m_acceptedUser)
        return refuse(descriptor, peer.port, Refusal::OtherUser);
    if (!m_reporters->holderOf(owner.inode))
        return refuse(descriptor, peer.port, Refusal::NotAnAgent);

    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        // The socket did not take the descriptor over, so it must be closed here by hand.
        delete socket;
        ::close(descriptor);
        return;
    }
    m_handedOn.emplace_back(socket);
    addPendingConnection(socket);
}

void ReplyServer::refuse(int descriptor, quint16 peerPort, Refusal reason)
{
    ::close(descriptor);
    Q_EMIT connectionRefused(peerPort, reason);
}

} // namespace korvale::sequencer
