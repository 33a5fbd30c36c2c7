#include "sequencer/ReplyServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTcpSocket>

#include "platform/PeerCredentials.h"

namespace {

bool endpointOf(int descriptor, bool peer, platform::PeerCredentials::Endpoint& endpoint)
{
    sockaddr_in address{};
    socklen_t size = sizeof address;
    const int result = peer ? ::getpeername(descriptor, reinterpret_cast<sockaddr*>(&address), &size)
                            : ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &size);
    if (result != 0 || address.sin_family != AF_INET)
        return false;
    endpoint.address = ntohl(address.sin_addr.s_addr);
    endpoint.port = ntohs(address.sin_port);
    return true;
}

} // namespace

ReplyServer::ReplyServer(QObject* parent)
    : QTcpServer(parent),
      m_acceptedUser(::geteuid())
{
}

ReplyServer::~ReplyServer() = default;

void ReplyServer::incomingConnection(qintptr socketDescriptor)
{
    const int descriptor = static_cast<int>(socketDescriptor);
    platform::PeerCredentials::Endpoint peer;
    platform::PeerCredentials::Endpoint local;
    // Checked at once: a peer that has closed its end no longer records its owner and is refused.
    const bool known = endpointOf(descriptor, true, peer) && endpointOf(descriptor, false, local);
    const auto owner = known ? platform::PeerCredentials::tcpPeerUid(peer, local) : std::nullopt;
    if (!owner || *owner != m_acceptedUser) {
        ::close(descriptor);
        ++m_refused;
        Q_EMIT connectionRefused(peer.port);
        return;
    }
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        ::close(descriptor);
        return;
    }
    addPendingConnection(socket);
}
