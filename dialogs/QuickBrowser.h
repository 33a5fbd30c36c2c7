#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QProcess;

namespace korvale::dialogs {

/// The quick browser window, which runs in a program of its own beside Korvale
/// (korvale_quickbrowser): the web engine and its graphics stack are started only when the window
/// opens and are gone with it, never in Korvale's process. Navigate's data reaches the window over
/// the program's standard input; the window reports the address it shows and each navigation's end
/// on its standard output. Esc or the close box ends the program (closed() follows), and the
/// program ends with the process that opened it, even when that one is killed.
class QuickBrowser final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickBrowser)

public:
    explicit QuickBrowser(QObject* parent = nullptr);
    /// Ends the window's program if it still runs, and reaps it.
    ~QuickBrowser() override;

    /// Starts the window's program, which shows a blank page. False, with the reason in error, when
    /// it cannot start; true at once when it already runs.
    bool open(QString* error = nullptr);
    /// True while the window's program runs.
    bool isOpen() const;
    /// Closes the window: its program ends (closed() follows).
    void close();

    /// Opens URL, posting PostHeaders (already encoded by the caller) as form data.
    Q_INVOKABLE void Navigate(const QString& URL, const QString& PostHeaders);
    /// The address the browser shows, as it last reported it (empty before its first report).
    Q_INVOKABLE QString LocationURL() const;

    /// The process id of the window's program; 0 when it does not run.
    qint64 processId() const;

Q_SIGNALS:
    /// A navigation has completed (successfully or not).
    void NavigateComplete(bool ok);
    /// The window's program has ended (Esc, the close box, close() or its end by any other cause).
    void closed();

private:
    void readReports();

    QProcess* m_process = nullptr;
    QByteArray m_received;
    QString m_location;
    bool m_discarding = false;
};

} // namespace korvale::dialogs
