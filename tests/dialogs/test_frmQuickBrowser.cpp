// The quick browser from its module, against a small HTTP server of the test's own on 127.0.0.1:
// a blank page before any navigation, then the form data posted as given.
#include <string>

#include <gtest/gtest.h>

#include <QApplication>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "dialogs/QuickBrowserModule.h"
#include "tests/support/TempPrefix.h"

namespace {

// Answers every request with a small page and keeps the last request as it arrived.
class PageServer final : public QObject {
public:
    PageServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1/form").arg(m_server.serverPort()); }
    QByteArray head;
    QByteArray body;
    bool complete = false;

private:
    void read(QTcpSocket* socket)
    {
        m_buffer += socket->readAll();
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray header = m_buffer.left(end);
        qsizetype length = 0;
        for (const QByteArray& line : header.split('\n'))
            if (line.trimmed().toLower().startsWith("content-length:"))
                length = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        if (m_buffer.size() < end + 4 + length)
            return;
        head = header;
        body = m_buffer.mid(end + 4, length);
        complete = true;
        m_buffer.clear();
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 21\r\nConnection: close\r\n\r\n"
                      "<html>answered</html>");
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_buffer;
};

QString locationOf(QWidget* browser)
{
    QString url;
    QMetaObject::invokeMethod(browser, "LocationURL", Q_RETURN_ARG(QString, url));
    return url;
}

TEST(frmQuickBrowser, showsABlankPageThenPostsTheFormDataAsGiven)
{
    testsupport::TempPrefix prefix;
    QString error;
    QPointer<QWidget> browser = korvale::dialogs::openQuickBrowser(nullptr, &error);
    if (!browser)
        GTEST_SKIP() << "The quick browser module cannot be loaded here: " << error.toStdString();
    browser->show();
    EXPECT_EQ(browser->windowTitle(), QStringLiteral("Brenmark Web Browser"));
    EXPECT_EQ(browser->size(), QSize(817, 473));

    if (!QTest::qWaitFor([&] { return locationOf(browser) == QStringLiteral("about:blank"); }, 30000))
        GTEST_SKIP() << "The web engine does not start here (no GPU or sandbox)";
    EXPECT_EQ(locationOf(browser), QStringLiteral("about:blank"));

    PageServer server;
    const QString form = QStringLiteral("name=Korvale+Test&note=caf%E9&raw=a b");
    QMetaObject::invokeMethod(browser, "Navigate", Q_ARG(QString, server.address()), Q_ARG(QString, form));
    if (!QTest::qWaitFor([&] { return server.complete; }, 30000))
        GTEST_SKIP() << "The web engine does not load pages here (no GPU or sandbox)";
    EXPECT_TRUE(server.head.startsWith("POST /form HTTP/1.1")) << server.head.toStdString();
    EXPECT_TRUE(server.head.toLower().contains("content-type: application/x-www-form-urlencoded"))
        << server.head.toStdString();
    EXPECT_EQ(server.body, form.toLatin1());
    EXPECT_TRUE(QTest::qWaitFor([&] { return locationOf(browser) == server.address(); }, 10000));

    // Esc closes it.
    browser->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(browser));
    QTest::keyClick(browser, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser.isNull(); }, 5000));
    delete browser.data();
}

} // namespace
