/*
 * Ties a browser window to two file descriptors: bytes read from one become navigations, and the
 * window's signals become messages written to the other. The notifier starts readInput, which
 * gathers bytes in m_received for QuickBrowserProtocol::take to split into messages. m_window
 * turns null once the window is destroyed, so readInput tests it before use.
 */
#include "dialogs/quickbrowser/QuickBrowserChannel.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>

#include "dialogs/QuickBrowserProtocol.h"
#include "dialogs/quickbrowser/frmQuickBrowser.h"

namespace korvale::dialogs {

// The input is made non-blocking because readInput reads until nothing is left; a blocking read
// would then freeze the window.
QuickBrowserChannel::QuickBrowserChannel(frmQuickBrowser* window, int input, int output)
    : m_window(window),
      m_output(output),
      m_notifier(new QSocketNotifier(input, QSocketNotifier::Read, this))
{
    ::fcntl(input, F_SETFL, ::fcntl(input, F_GETFL) | O_NONBLOCK);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuickBrowserChannel::readInput);
    connect(window, &frmQuickBrowser::LocationChanged, this,
            [this](const QString& url) { send(QuickBrowserProtocol::location(url)); });
    connect(window, &frmQuickBrowser::NavigateComplete, this,
            [this](bool ok) { send(QuickBrowserProtocol::complete(ok)); });
    // Once the window is gone nothing more is sent to it.
    connect(window, &QObject::destroyed, this, [this] {
        m_window = nullptr;
        m_notifier->setEnabled(false);
    });
    // Address changes before the connections above went unreported, so the present one is sent
    // here.
    send(QuickBrowserProtocol::location(window->LocationURL()));
}

QuickBrowserChannel::~QuickBrowserChannel() = default;

void QuickBrowserChannel::readInput()
{
    char chunk[65536];
    for (;;) {
        const ssize_t count = ::read(m_notifier->socket(), chunk, sizeof chunk);
        if (count > 0) {
            m_received.append(chunk, count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        // EAGAIN means drained for now; a count of 0 or another error goes on to close the window.
        if (count < 0 && errno == EAGAIN)
            break;
        // The opener closed its end, or has gone: so does the window.
        m_notifier->setEnabled(false);
        if (m_window)
            m_window->close();
        return;
    }
    // Both arguments are members, so parsing state carries over from one activation to the next.
    for (const auto& message : QuickBrowserProtocol::take(m_received, m_discarding))
        if (message.kind == QuickBrowserProtocol::Kind::Navigate && m_window)
            m_window->Navigate(message.url, message.postHeaders);
}

void QuickBrowserChannel::send(const QByteArray& line)
{
    // The opener reads its reports as they come; one that went away reads nothing more.
    qsizetype written = 0;
    // A write may take only part: if 40 of 100 bytes go, the next starts at offset 40 with 60
    // left.
    while (written < line.size()) {
        const ssize_t count = ::write(m_output, line.constData() + written, static_cast<size_t>(line.size() - written));
        if (count > 0)
            written += count;
        else if (count < 0 && errno == EINTR)
            continue;
        else
            return;
    }
}

} // namespace korvale::dialogs
