#pragma once

#include <csignal>
#include <functional>

#include <QObject>
#include <QSocketNotifier>
#include <QString>

namespace korvale::sequencer {

/// What reaches Korvale from outside its window, turned into signals of the event loop: the end
/// signals (SIGTERM, SIGINT, SIGHUP) and the session manager's end of the session ask for the end,
/// another start in the same prefix asks for the window (SIGUSR1), and every child Korvale started
/// is reaped as soon as it ends (SIGCHLD).
class LifecycleEvents final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LifecycleEvents)

public:
    /// The signal another start sends to the Korvale that holds the prefix.
    static constexpr int ShowSignal = SIGUSR1;

    /// Catches the signals above for the whole process; until an object exists they wait in the
    /// signal pipe. Call it before anyone may send them. False when one could not be caught.
    static bool catchSignals();

    /// Handles the signals caught so far and from now on (catching them if not yet), whenever the
    /// event loop runs.
    explicit LifecycleEvents(QObject* parent = nullptr);

    /// While running() holds, the application's Quit event (how the session manager ends the
    /// session) becomes endRequested instead of leaving the event loop with the window still loaded.
    void watchSessionEnd(std::function<bool()> running);

    /// Takes the application's Quit event while the watched program runs.
    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    /// The program should end as its Unload does; by names the asker ("SIGTERM", "the session manager").
    void endRequested(const QString& by);
    /// Another start of the program asked for the window.
    void showRequested();
    /// Children the program started have ended and were reaped: their exit codes wait in Process.
    void childrenReaped();

private:
    void readSignals();

    QSocketNotifier* m_notifier = nullptr;
    std::function<bool()> m_running;
};

} // namespace korvale::sequencer
