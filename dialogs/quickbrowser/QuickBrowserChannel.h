#pragma once

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

namespace korvale::dialogs {

class frmQuickBrowser;

/// The quick browser program's side of its link to the program that opened it: navigations read
/// from standard input go to the window, and the window's address and ended navigations are
/// written to standard output. The end of standard input (the opener closed it or has gone) closes
/// the window.
class QuickBrowserChannel final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuickBrowserChannel)

public:
    QuickBrowserChannel(frmQuickBrowser* window, int input, int output);
    ~QuickBrowserChannel() override;

private:
    void readInput();
    void send(const QByteArray& line);

    frmQuickBrowser* m_window;
    int m_output;
    QSocketNotifier* m_notifier;
    QByteArray m_received;
    bool m_discarding = false;
};

} // namespace korvale::dialogs
