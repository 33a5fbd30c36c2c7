#pragma once

#include <cstdint>

#include <QTcpServer>

/// The report listener: a TCP server that hands on only connections whose peer socket belongs to
/// the same user as this program; any other connection is closed before a byte of it is read.
class ReplyServer final : public QTcpServer {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReplyServer)

public:
    explicit ReplyServer(QObject* parent = nullptr);
    ~ReplyServer() override;

    /// The user whose connections are accepted (this process's effective user unless changed).
    void setAcceptedUser(std::uint32_t uid) { m_acceptedUser = uid; }
    /// How many connections were closed unread since the server was made.
    int refusedCount() const { return m_refused; }

Q_SIGNALS:
    /// A connection was closed unread because its peer is another user or could not be identified.
    void connectionRefused(quint16 peerPort);

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    std::uint32_t m_acceptedUser;
    int m_refused = 0;
};
