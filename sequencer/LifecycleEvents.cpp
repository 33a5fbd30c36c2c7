/*
 * Turns process signals and the application's quit event into Qt signals. The signal pipe's
 * descriptor wakes a socket notifier, and readSignals() then runs in the event loop, where it
 * reaps children, asks for the window to be shown or asks for an end. A quit event takes the same
 * endRequested() path while the callback given to watchSessionEnd() returns true.
 */
#include "sequencer/LifecycleEvents.h"

#include <array>
#include <utility>

#include <QCoreApplication>
#include <QEvent>

#include "platform/Process.h"
#include "platform/SignalPipe.h"

namespace korvale::sequencer {

namespace {

constexpr std::array<int, 3> kEndSignals = {SIGTERM, SIGINT, SIGHUP};

QString nameOf(int signal)
{
    switch (signal) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QStringLiteral("signal %1").arg(signal);
    }
}

} // namespace

bool LifecycleEvents::catchSignals()
{
    bool caught = platform::SignalPipe::watch(SIGCHLD);
    // watch() stands left of && so that it still runs after an earlier signal could not be
    // watched.
    caught = platform::SignalPipe::watch(ShowSignal) && caught;
    for (int signal : kEndSignals)
        caught = platform::SignalPipe::watch(signal) && caught;
    return caught;
}

LifecycleEvents::LifecycleEvents(QObject* parent)
    : QObject(parent)
{
    catchSignals();
    const int descriptor = platform::SignalPipe::descriptor();
    if (descriptor >= 0) {
        m_notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &LifecycleEvents::readSignals);
    }
    // Children that ended before this object existed are not left waiting for the next one.
    platform::Process::reapChildren();
}

void LifecycleEvents::watchSessionEnd(std::function<bool()> running)
{
    // The filter goes in when a callback is first set. An empty callback later leaves it
    // installed, but eventFilter() then lets quit events through.
    if (!m_running && running)
        QCoreApplication::instance()->installEventFilter(this);
    m_running = std::move(running);
}

bool LifecycleEvents::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance() && m_running && m_running()) {
        Q_EMIT endRequested(QStringLiteral("the session manager"));
        // Swallows the quit event, so the application keeps running until a receiver of
        // endRequested() acts.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void LifecycleEvents::readSignals()
{
    for (int signal : platform::SignalPipe::take()) {
        if (signal == SIGCHLD) {
            platform::Process::reapChildren();
            Q_EMIT childrenReaped();
        } else if (signal == ShowSignal)
            Q_EMIT showRequested();
        else
            Q_EMIT endRequested(nameOf(signal));
    }
}

} // namespace korvale::sequencer
