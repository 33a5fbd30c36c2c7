// The SQL Server connection dialog: its look is the other windows', and its connection test against
// the TDS responder on 127.0.0.1 says why a connection failed, not only that it did.
#include <chrono>
#include <optional>
#include <string>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTest>

#include "dialogs/SqlConnectionDialog.h"
#include "foundation/utillib/SqlServerConnection.h"
#include "platform/ui/UserControl.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/FreeTdsSandbox.h"
#include "tests/support/TdsResponder.h"
#include "tests/support/TempPrefix.h"
#include "tests/support/UiTestSupport.h"

using namespace korvale;
using uitest::child;

using dialogs::SqlConnectionDialog;
using dialogs::SqlConnectionDialogProbe;
using testsupport::TdsResponder;

namespace {

// A loopback port that was just free: bound, read, released, so nothing listens there.
int closedPort()
{
    // Port 0 in the zeroed address lets the system choose a free port at bind, and getsockname
    // reads back which one it chose. Nothing holds the port after the close, so it is asked for
    // just before use.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

// The first three run a responder in the matching mode; the last two run none and differ only in
// the instance text typed into the dialog.
enum class Server { Accepting, Refusing, Silent, None, UnknownName };

// The name becomes the test's suffix, so it may hold only letters, digits and underscores. The
// result is compared with the whole label text, not a part of it.
struct ResultCase {
    const char* name;
    Server server;
    const char* result;
};

// GoogleTest finds this by argument type and prints the row's name in its messages instead of the
// struct's raw bytes.
void PrintTo(const ResultCase& row, std::ostream* out)
{
    *out << row.name;
}

class SqlConnectionResult : public testing::TestWithParam<ResultCase> {
protected:
    testsupport::TempPrefix prefix;
    testsupport::FreeTdsSandbox sandbox;
};

TEST_P(SqlConnectionResult, saysWhyTheConnectionFailed)
{
    const ResultCase& row = GetParam();
    // Declared before the dialog, so it is destroyed after it: the responder keeps its port for as
    // long as the dialog can use it.
    std::optional<TdsResponder> responder;
    std::string instance;
    switch (row.server) {
    case Server::Accepting:
    case Server::Refusing:
    case Server::Silent:
        responder.emplace(row.server == Server::Accepting  ? TdsResponder::Mode::Accept
                          : row.server == Server::Refusing ? TdsResponder::Mode::Refuse
                                                           : TdsResponder::Mode::Silent);
        // SQL Server's form for a host with a port puts a comma between them, not a colon.
        instance = responder->address() + ',' + std::to_string(responder->port());
        break;
    case Server::None:
        instance = "127.0.0.1," + std::to_string(closedPort());
        break;
    case Server::UnknownName:
        // The reserved domain: no resolver is asked, so nothing leaves the machine.
        instance = "no-such-server.invalid";
        break;
    }

    foundation::bkUtilLib::SqlServerConnection connection;
    SqlConnectionDialog dialog(connection, nullptr);
    // The limit shows up in the expected text: the silent row's "no answer within 1 seconds" holds
    // only with this value. It also keeps that row short.
    SqlConnectionDialogProbe::setProbeSeconds(dialog, 1);
    child<QLineEdit>(dialog, "txtInstance")->setText(QString::fromStdString(instance));
    // The entry is chosen by position, so reordering the list would change which authentication
    // the rows test.
    child<QComboBox>(dialog, "cboAuthentication")->setCurrentIndex(1);
    child<QLineEdit>(dialog, "txtUserName")->setText(QStringLiteral("korvale"));
    child<QLineEdit>(dialog, "txtPassword")->setText(QStringLiteral("S3cret!pass"));
    dialog.show();
    dialogtest::click(child<QWidget>(dialog, "cmdTest"));
    // The enabled button marks the end of the attempt. The macro runs the event loop while it
    // waits, so the dialog can go on working, and fails after 10 seconds, well above the one
    // second limit set above.
    QTRY_VERIFY_WITH_TIMEOUT(dialogtest::buttonEnabled(child<QWidget>(dialog, "cmdTest")), 10000);
    EXPECT_EQ(child<QLabel>(dialog, "lblResult")->text(), QString::fromLatin1(row.result));
    // The password never shows in the result.
    EXPECT_FALSE(child<QLabel>(dialog, "lblResult")->text().contains(QStringLiteral("S3cret")));
}

TEST(SqlConnectionDialogLook, isTheWindowsTahomaWithHoverButtonsAndAsterisks)
{
    testsupport::TempPrefix prefix;
    foundation::bkUtilLib::SqlServerConnection connection;
    SqlConnectionDialog dialog(connection, nullptr);
    // findChildren goes down through all levels, so parts nested inside other controls are checked
    // as well. At 96 dots per inch 8.25 points are 8.25 * 96 / 72 = 11 pixels.
    for (const QWidget* control : dialog.findChildren<QWidget*>()) {
        if (control->window() != &dialog)
            continue; // a drop-down's list is a window of its own
        EXPECT_EQ(control->font().family(), QStringLiteral("Tahoma")) << control->objectName().toStdString();
        EXPECT_DOUBLE_EQ(control->font().pointSizeF(), 8.25) << control->objectName().toStdString();
    }
    // The lookup asks only for a QWidget; the cast is what shows that each button is a platform
    // UserControl.
    for (QWidget* button :
         {child<QWidget>(dialog, "cmdTest"), child<QWidget>(dialog, "cmdOk"), child<QWidget>(dialog, "cmdCancel")})
        EXPECT_NE(qobject_cast<platform::ui::UserControl*>(button), nullptr);
    EXPECT_EQ(child<QLineEdit>(dialog, "txtPassword")->echoMode(), QLineEdit::Password);
    // The style is asked with the field itself as the widget, since a style may answer differently
    // for each one. The hint is the character's code, 42 for the asterisk.
    EXPECT_EQ(child<QLineEdit>(dialog, "txtPassword")
                  ->style()
                  ->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, child<QLineEdit>(dialog, "txtPassword")),
              '*');
}

// Enter and Esc in the open Authentication list only close the list: the dialog keeps what was typed.
TEST(SqlConnectionDialogKeys, enterAndEscInTheOpenAuthenticationListOnlyCloseTheList)
{
    testsupport::TempPrefix prefix;
    foundation::bkUtilLib::SqlServerConnection connection;
    SqlConnectionDialog dialog(connection, nullptr);
    dialog.show();
    // Keyboard focus and popups depend on an active window, so the test waits for activation
    // before it sends keys.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* instance = child<QLineEdit>(dialog, "txtInstance");
    auto* list = child<QComboBox>(dialog, "cboAuthentication");
    ASSERT_TRUE(instance && list);
    instance->setText(QStringLiteral("typed\\INSTANCE"));
    // Both keys go to the same dialog, so the Esc round also relies on Enter having left it open.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        list->setFocus(Qt::TabFocusReason);
        list->showPopup();
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        // A popup may hand its keys to a widget inside it, so the key goes to that one if there is
        // one, otherwise to the popup itself.
        QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, key);
        // Lets events still queued after the key run, so a close that was only posted is seen by
        // the checks below.
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_TRUE(dialog.isVisible()) << key;
        // 0 is both a dialog's starting result and the one for a rejected dialog, so this check
        // rules out an accept, and the visibility check above rules out a reject.
        EXPECT_EQ(dialog.result(), 0) << key;
    }
    EXPECT_EQ(instance->text(), QStringLiteral("typed\\INSTANCE"));
}

// One row for each Server value. The texts must match the dialog's wording to the letter,
// including the "1 seconds" that follows from the limit the test sets.
INSTANTIATE_TEST_SUITE_P(
    Table, SqlConnectionResult,
    testing::Values(
        ResultCase{"accepted", Server::Accepting, "The connection succeeded."},
        ResultCase{"loginRefused", Server::Refusing, "The connection failed: the server refused the login."},
        ResultCase{"noAnswer", Server::Silent, "The connection failed: no answer within 1 seconds."},
        ResultCase{"connectionRefused", Server::None,
                   "The connection failed: the computer refused it (no SQL Server listens there)."},
        ResultCase{"unknownName", Server::UnknownName, "The connection failed: the server name is not known."}),
    [](const testing::TestParamInfo<ResultCase>& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
