/*
 * Runs the browser window as a child process and talks to it through pipes. open starts the
 * program with fresh state, Navigate writes to its standard input, and readReports turns its
 * output into the stored address and the NavigateComplete signal. Closing the input pipe is the
 * request to end, used by both close and the destructor.
 */
#include "dialogs/QuickBrowser.h"

#include <QProcess>
#include <QProcessEnvironment>

#include "dialogs/QuickBrowserProtocol.h"
#include "platform/Environment.h"
#include "platform/ParentLink.h"

namespace korvale::dialogs {

namespace {

// How long the program may take to close its window once asked, before it is killed.
constexpr int kCloseMilliseconds = 3000;

} // namespace

QuickBrowser::QuickBrowser(QObject* parent)
    : QObject(parent)
{
}

QuickBrowser::~QuickBrowser()
{
    if (!m_process)
        return;
    // Without this, the finished signal raised during the waits below would emit closed from an
    // object being destroyed.
    m_process->disconnect(this);
    if (m_process->state() != QProcess::NotRunning) {
        m_process->closeWriteChannel();
        // The wait blocks the caller for up to 3 seconds, and as long again after a kill.
        if (!m_process->waitForFinished(kCloseMilliseconds)) {
            m_process->kill();
            m_process->waitForFinished(kCloseMilliseconds);
        }
    }
}

bool QuickBrowser::open(QString* error)
{
    if (isOpen())
        return true;
    // A process that has ended is replaced, and the receive state is reset so that a half line
    // from the earlier run cannot join the new output.
    delete m_process;
    m_received.clear();
    m_discarding = false;
    m_location.clear();
    m_process = new QProcess(this);
    m_process->setProgram(
        QString::fromStdString((platform::Environment::programFolder() / "korvale_quickbrowser").string()));
    // The program ends with this process, however this one ends.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const std::string link = platform::ParentLink::environmentEntry();
    // The entry has the form NAME=value; splitting at the first equals sign leaves later ones in
    // the value.
    const auto equals = link.find('=');
    environment.insert(QString::fromStdString(link.substr(0, equals)), QString::fromStdString(link.substr(equals + 1)));
    m_process->setProcessEnvironment(environment);
    // What the program says about itself goes where this process's own messages go.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &QuickBrowser::readReports);
    connect(m_process, &QProcess::finished, this, [this] { Q_EMIT closed(); });
    m_process->start(QIODevice::ReadWrite);
    if (!m_process->waitForStarted()) {
        if (error)
            *error = m_process->errorString();
        delete m_process;
        m_process = nullptr;
        return false;
    }
    return true;
}

bool QuickBrowser::isOpen() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

void QuickBrowser::close()
{
    // Returns without waiting: isOpen stays true until the program has really ended.
    if (isOpen())
        m_process->closeWriteChannel();
}

void QuickBrowser::Navigate(const QString& URL, const QString& PostHeaders)
{
    // A request made while the program is not running is dropped, not queued.
    if (isOpen())
        m_process->write(QuickBrowserProtocol::navigate(URL, PostHeaders));
}

QString QuickBrowser::LocationURL() const
{
    return m_location;
}

qint64 QuickBrowser::processId() const
{
    return isOpen() ? m_process->processId() : 0;
}

void QuickBrowser::readReports()
{
    // Output can arrive cut anywhere, so an unfinished line stays in m_received for the next read.
    m_received += m_process->readAllStandardOutput();
    for (const auto& message : QuickBrowserProtocol::take(m_received, m_discarding)) {
        if (message.kind == QuickBrowserProtocol::Kind::Location)
            m_location = message.url;
        else if (message.kind == QuickBrowserProtocol::Kind::Complete)
            Q_EMIT NavigateComplete(message.ok);
    }
}

} // namespace korvale::dialogs
