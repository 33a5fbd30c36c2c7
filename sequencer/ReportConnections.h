#pragma once

#include <chrono>
#include <vector>

#include <QObject>
#include <QPointer>

#include "foundation/AgentReport.h"

class QTcpSocket;
namespace korvale::sequencer {

class ReplyServer;

/// The agents' report connections: the listener (element 0) and the connections it hands on
/// (elements 1..), each read until a report arrives and closed after ReportConnectionLimit without
/// one; every report read is emitted. Closed elements are reused before a new one is made.
class ReportConnections final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportConnections)

public:
    /// How long a report connection stays open without a complete report.
    static constexpr std::chrono::milliseconds ReportConnectionLimit{3000};

    explicit ReportConnections(QObject* parent = nullptr);
    ~ReportConnections() override;

    /// The listener, which admits only the run's agents.
    ReplyServer& listener() const { return *m_listener; }
    /// Closes the listener and drops every connection.
    void closeAll();

    /// How many connections were accepted since the object was made.
    int acceptedCount() const { return m_accepted; }
    /// How many connections are open now.
    int openCount() const;
    /// How many connection elements exist.
    int elementCount() const;

Q_SIGNALS:
    /// A report arrived; its connection is already closed.
    void reportArrived(const foundation::AgentReport::Report& report);

private:
    void ConnectionRequest();
    void DataArrival(int index);
    void Close(int index);
    QTcpSocket* element(int index) const;
    enum class Closing { Close, Abort };
    void closeElement(int index, Closing closing = Closing::Close);

    ReplyServer* m_listener;
    std::vector<QPointer<QTcpSocket>> m_elements; // index 0 stays empty: it is the listener
    int m_accepted = 0;
};

} // namespace korvale::sequencer
