#include "sequencer/ReportConnections.h"

#include <algorithm>

#include <QTcpSocket>
#include <QTimer>

#include "sequencer/ReplyServer.h"

namespace korvale::sequencer {

ReportConnections::ReportConnections(QObject* parent)
    : QObject(parent),
      m_listener(new ReplyServer(this))
{
    m_elements.emplace_back(); // element 0 is the listener itself
    connect(m_listener, &QTcpServer::newConnection, this, &ReportConnections::ConnectionRequest);
}

ReportConnections::~ReportConnections() = default;

void ReportConnections::ConnectionRequest()
{
    while (QTcpSocket* connection = m_listener->nextPendingConnection()) {
        // The first closed element takes the connection; a new one only when none is closed.
        std::size_t index = 1;
        while (index < m_elements.size() && m_elements[index])
            ++index;
        if (index == m_elements.size())
            m_elements.emplace_back();
        m_elements[index] = connection;
        ++m_accepted;
        const int position = static_cast<int>(index);
        connect(connection, &QTcpSocket::readyRead, this, [this, position] { DataArrival(position); });
        connect(connection, &QTcpSocket::disconnected, this, [this, position] { Close(position); });
        // A connection without a complete report in time is closed, so none holds its element for ever.
        QTimer::singleShot(ReportConnectionLimit, connection, [this, position, connection] {
            if (element(position) == connection)
                closeElement(position);
        });
    }
}

int ReportConnections::openCount() const
{
    return static_cast<int>(std::count_if(m_elements.begin() + 1, m_elements.end(),
                                          [](const QPointer<QTcpSocket>& socket) { return !socket.isNull(); }));
}

int ReportConnections::elementCount() const
{
    return static_cast<int>(m_elements.size()) - 1;
}

QTcpSocket* ReportConnections::element(int index) const
{
    if (index <= 0 || static_cast<std::size_t>(index) >= m_elements.size())
        return nullptr;
    return m_elements[static_cast<std::size_t>(index)];
}

void ReportConnections::closeElement(int index, Closing closing)
{
    QTcpSocket* socket = element(index);
    if (!socket)
        return;
    m_elements[static_cast<std::size_t>(index)].clear();
    // Closed or aborted, the connection says it is disconnected, which would close its element once more.
    socket->disconnect(this);
    if (closing == Closing::Abort)
        socket->abort();
    else
        socket->close();
    socket->deleteLater();
}

void ReportConnections::Close(int index)
{
    // What arrived just before the peer closed is still read as an arrival of its own.
    if (QTcpSocket* socket = element(index); socket && socket->bytesAvailable() > 0)
        DataArrival(index);
    closeElement(index);
}

void ReportConnections::DataArrival(int index)
{
    QTcpSocket* socket = element(index);
    if (!socket)
        return;
    const QByteArray text = socket->readAll();
    if (text.isEmpty())
        return;
    const auto report =
        foundation::AgentReport::parse(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    if (!report)
        return;
    // Read, the report ends its connection: the agent stops holding its end at once.
    closeElement(index);
    Q_EMIT reportArrived(*report);
}

void ReportConnections::closeAll()
{
    m_listener->close();
    for (int index = 1; static_cast<std::size_t>(index) < m_elements.size(); ++index)
        closeElement(index, Closing::Abort);
    m_elements.resize(1);
}

} // namespace korvale::sequencer
