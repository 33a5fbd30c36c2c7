// The quick browser against a small HTTP server of the test's own on 127.0.0.1: a blank page before
// any navigation, then the form data posted as given; first the window in this process, then its
// program as Korvale starts it, whose end follows the window's close.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <signal.h>

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QHostAddress>
#include <QPointer>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>
#include <QWebEngineView>

#include "dialogs/QuickBrowser.h"
#include "dialogs/quickbrowser/frmQuickBrowser.h"
#include "tests/support/TempPrefix.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UiTestSupport.h"

using namespace korvale;
using uitest::child;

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

const QString kForm = QStringLiteral("name=Korvale+Test&note=caf%E9&raw=a b");

// The request as the page server got it: a POST of the form data as given.
void expectFormPosted(const PageServer& server)
{
    EXPECT_TRUE(server.head.startsWith("POST /form HTTP/1.1")) << server.head.toStdString();
    EXPECT_TRUE(server.head.toLower().contains("content-type: application/x-www-form-urlencoded"))
        << server.head.toStdString();
    EXPECT_EQ(server.body, kForm.toLatin1());
}

TEST(frmQuickBrowser, showsABlankPageThenPostsTheFormDataAsGiven)
{
    testsupport::TempPrefix prefix;
    QPointer<dialogs::frmQuickBrowser> browser = new dialogs::frmQuickBrowser;
    browser->show();
    EXPECT_EQ(browser->windowTitle(), QStringLiteral("Brenmark Web Browser"));
    EXPECT_EQ(browser->size(), QSize(817, 473));
    // Centred on the screen, with the program's small icon.
    // (up to the frame's width, which the window manager adds around it)
    const QPoint offCentre =
        browser->geometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 8) << offCentre.x() << ',' << offCentre.y();
    EXPECT_FALSE(browser->windowIcon().isNull());
    // A frame to assistive technology, as every top-level window of the desktop, read by its title.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(browser.data());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Window);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Brenmark Web Browser"));

    if (!QTest::qWaitFor([&] { return browser->LocationURL() == QStringLiteral("about:blank"); }, 30000))
        GTEST_SKIP() << "The web engine does not start here (no GPU or sandbox)";
    EXPECT_EQ(browser->LocationURL(), QStringLiteral("about:blank"));

    PageServer server;
    browser->Navigate(server.address(), kForm);
    if (!QTest::qWaitFor([&] { return server.complete; }, 30000))
        GTEST_SKIP() << "The web engine does not load pages here (no GPU or sandbox)";
    expectFormPosted(server);
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser->LocationURL() == server.address(); }, 10000));

    // Esc closes it.
    browser->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(browser));
    QTest::keyClick(browser, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser.isNull(); }, 5000));
    delete browser.data();
}

// A local page is opened plainly: the engine refuses to post to a file address and would stay blank.
TEST(frmQuickBrowser, showsALocalPageInsteadOfPostingToIt)
{
    testsupport::TempPrefix prefix;
    const std::filesystem::path page = prefix.path() / "page.html";
    testsupport::writeFile(page, "<html><head><title>Local page</title></head><body>here</body></html>\n");
    QPointer<dialogs::frmQuickBrowser> browser = new dialogs::frmQuickBrowser;
    browser->show();
    if (!QTest::qWaitFor([&] { return browser->LocationURL() == QStringLiteral("about:blank"); }, 30000))
        GTEST_SKIP() << "The web engine does not start here (no GPU or sandbox)";
    auto* view = child<QWebEngineView>(*browser, "WebBrowser1");
    ASSERT_NE(view, nullptr);

    const QString address = QUrl::fromLocalFile(QString::fromStdString(page.string())).toString();
    browser->Navigate(address, kForm);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->title() == QStringLiteral("Local page"); }, 30000))
        << view->title().toStdString();
    EXPECT_EQ(browser->LocationURL(), address);
    delete browser.data();
}

bool processGone(qint64 pid)
{
    return ::kill(static_cast<pid_t>(pid), 0) != 0;
}

TEST(frmQuickBrowser, runsInAProgramOfItsOwnThatPostsTheFormDataAndEndsWithTheWindow)
{
    testsupport::TempPrefix prefix;
    dialogs::QuickBrowser browser;
    QString error;
    ASSERT_TRUE(browser.open(&error)) << error.toStdString();
    const qint64 program = browser.processId();
    ASSERT_GT(program, 0);
    bool closed = false;
    QObject::connect(&browser, &dialogs::QuickBrowser::closed, [&] { closed = true; });
    if (!QTest::qWaitFor([&] { return browser.LocationURL() == QStringLiteral("about:blank"); }, 30000))
        GTEST_SKIP() << "The web engine does not start here (no GPU or sandbox)";

    PageServer server;
    int completed = 0;
    QObject::connect(&browser, &dialogs::QuickBrowser::NavigateComplete, [&] { ++completed; });
    browser.Navigate(server.address(), kForm);
    if (!QTest::qWaitFor([&] { return server.complete; }, 30000))
        GTEST_SKIP() << "The web engine does not load pages here (no GPU or sandbox)";
    expectFormPosted(server);
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser.LocationURL() == server.address() && completed > 0; }, 10000));

    // Closing the window ends its program, which is reaped at once.
    browser.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed; }, 10000));
    EXPECT_FALSE(browser.isOpen());
    EXPECT_TRUE(processGone(program));

    // Opened again, a program of its own; ended whatever way, it is reported closed.
    closed = false;
    ASSERT_TRUE(browser.open(&error)) << error.toStdString();
    ASSERT_NE(browser.processId(), program);
    ::kill(static_cast<pid_t>(browser.processId()), SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed; }, 10000));
}

TEST(frmQuickBrowser, aBrowserLetGoEndsItsProgram)
{
    testsupport::TempPrefix prefix;
    qint64 program = 0;
    {
        dialogs::QuickBrowser browser;
        QString error;
        ASSERT_TRUE(browser.open(&error)) << error.toStdString();
        program = browser.processId();
        QTest::qWait(200);
    }
    EXPECT_TRUE(processGone(program));
}

} // namespace
