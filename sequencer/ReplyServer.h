#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QPointer>
#include <QTcpServer>

class QTcpSocket;

namespace korvale::platform {
class PeerCredentials;
class WatchedProcesses;
} // namespace korvale::platform

namespace korvale::sequencer {

/// The report listener: a TCP server that hands on only connections whose peer socket is held by
/// one of the agents of the present run (and so belongs to this program's user), and never more
/// than MaxOpenConnections at once; any other connection is closed before a byte of it is read.
class ReplyServer final : public QTcpServer {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReplyServer)

public:
    /// Why a connection was closed unread.
    enum class Refusal {
        OtherUser,  ///< its peer is another user's, or could not be identified
        NotAnAgent, ///< no agent of the present run holds its peer socket
        TooMany,    ///< MaxOpenConnections connections handed on are still open
    };
    Q_ENUM(Refusal)

    /// The most connections handed on that may be open at once: far above the fourteen agents.
    static constexpr int MaxOpenConnections = 32;

    explicit ReplyServer(QObject* parent = nullptr);
    ~ReplyServer() override;

    /// The processes whose connections are accepted from now on: the agents of the present run.
    void setReporters(const std::vector<std::int32_t>& processIds);
    /// The processes whose connections are accepted (those of setReporters still running then).
    std::vector<std::int32_t> reporters() const;
    /// How many connections handed on are still open.
    int openCount();

Q_SIGNALS:
    /// A connection was closed unread.
    void connectionRefused(quint16 peerPort, ReplyServer::Refusal reason);

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void refuse(int descriptor, quint16 peerPort, Refusal reason);

    /// The user whose connections are accepted: this process's effective user.
    const std::uint32_t m_acceptedUser;
    std::unique_ptr<platform::PeerCredentials> m_credentials;
    std::unique_ptr<platform::WatchedProcesses> m_reporters;
    std::vector<QPointer<QTcpSocket>> m_handedOn;
};

} // namespace korvale::sequencer
