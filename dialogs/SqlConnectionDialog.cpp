/*
 * Lets the user edit a SQL Server connection and try it before saving it. The constructor fills
 * the controls from the caller's connection, and input() builds a changed copy from them, which
 * both the connection test and OK use. The test hands its copy to a worker thread and gets the
 * answer back through the application's event loop. OK assigns the copy to the caller's object,
 * which is held by reference and so must outlive the dialog.
 */
#include "dialogs/SqlConnectionDialog.h"

#include <utility>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QThread>

#include "dialogs/ControlTable.h"
#include "dialogs/HoverCommandHost.h"
#include "dialogs/WindowLook.h"
#include "foundation/utillib/SqlServerConnection.h"
#include "platform/ui/DialogFocus.h"
#include "platform/ui/TwipsGeometry.h"

namespace korvale::dialogs {

using foundation::bkUtilLib::SqlServerConnection;
using platform::ui::TwipsGeometry;
using Kind = ControlTable::Kind;

SqlConnectionDialog::SqlConnectionDialog(SqlServerConnection& connection, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                         | Qt::MSWindowsFixedSizeDialogHint),
      m_connection(connection)
{
    setObjectName(QStringLiteral("SqlConnectionDialog"));
    setWindowTitle(QStringLiteral("SQL Server Connection"));
    setFont(WindowLook::tahoma());
    setFixedSize(TwipsGeometry::toPixels(4935), TwipsGeometry::toPixels(2955));

    // These labels are needed only until the buddies are set, so they are locals. They stay null
    // until ControlTable::create has run.
    QLabel* lblInstance = nullptr;
    QLabel* lblAuthentication = nullptr;
    QLabel* lblUserName = nullptr;
    QLabel* lblPassword = nullptr;
    // clang-format off
    const ControlTable::Control controls[] = {
        {KORVALE_MEMBER(lblInstance),       Kind::Label,        nullptr, "&Instance:",         120,  165,  1335, 195},
        {KORVALE_MEMBER(txtInstance),       Kind::TextBox,      nullptr, nullptr,              1560, 120,  3255, 285,  {.namedAfter = "lblInstance"}},
        {KORVALE_MEMBER(lblAuthentication), Kind::Label,        nullptr, "&Authentication:",   120,  555,  1335, 195},
        {KORVALE_MEMBER(cboAuthentication), Kind::DropDown,     nullptr, nullptr,              1560, 495,  3255, 315,  {.namedAfter = "lblAuthentication"}},
        {KORVALE_MEMBER(lblUserName),       Kind::Label,        nullptr, "&Login name:",       120,  945,  1335, 195},
        {KORVALE_MEMBER(txtUserName),       Kind::TextBox,      nullptr, nullptr,              1560, 900,  3255, 285,  {.namedAfter = "lblUserName"}},
        {KORVALE_MEMBER(lblPassword),       Kind::Label,        nullptr, "&Password:",         120,  1335, 1335, 195},
        {KORVALE_MEMBER(txtPassword),       Kind::PasswordBox,  nullptr, nullptr,              1560, 1290, 3255, 285,  {.namedAfter = "lblPassword"}},
        {KORVALE_MEMBER(cmdTest),           Kind::Button,       nullptr, "&Test Connection",   120,  1710, 1815, 375},
        {KORVALE_MEMBER(lblResult),         Kind::WrappedLabel, nullptr, nullptr,              2055, 1740, 2760, 630},
        {KORVALE_MEMBER(cmdOk),             Kind::Button,       nullptr, "OK",                 2400, 2460, 1140, 375,  {.defaultButton = true}},
        {KORVALE_MEMBER(cmdCancel),         Kind::Button,       nullptr, "Cancel",             3675, 2460, 1140, 375,  {.cancelButton = true}},
    };
    // clang-format on
    ControlTable::create(this, controls);

    const std::pair<QLabel*, QWidget*> buddies[] = {{lblInstance, txtInstance},
                                                    {lblAuthentication, cboAuthentication},
                                                    {lblUserName, txtUserName},
                                                    {lblPassword, txtPassword}};
    for (const auto& [label, field] : buddies)
        label->setBuddy(field);
    txtInstance->setText(QString::fromStdString(connection.ServerInstance()));
    txtInstance->setPlaceholderText(QStringLiteral("SQLSERVER\\InstanceName"));
    cboAuthentication->addItem(QStringLiteral("Windows authentication"));
    cboAuthentication->addItem(QStringLiteral("SQL Server authentication"));
    // The comparison becomes 0 or 1, which matches the order in which the two items were added.
    // updateLoginControls and input() also take index 1 as SQL Server, so reordering the items
    // means changing all three places.
    cboAuthentication->setCurrentIndex(connection.authentication() == SqlServerConnection::Authentication::SqlServer);
    txtUserName->setText(QString::fromStdString(connection.userName()));
    // The stored password stays where it is; an empty box keeps it.
    if (connection.hasPassword())
        txtPassword->setPlaceholderText(QStringLiteral("(unchanged)"));

    HoverCommandHost::onClick(cmdTest, this, [this] { cmdTest_Click(); });
    HoverCommandHost::onClick(cmdOk, this, [this] { accept(); });
    HoverCommandHost::onClick(cmdCancel, this, [this] { reject(); });
    connect(cboAuthentication, &QComboBox::currentIndexChanged, this, &SqlConnectionDialog::updateLoginControls);
    // The signal was connected after the index was set, so the first enabling of the login boxes
    // has to be done by hand.
    updateLoginControls();
    platform::ui::DialogFocus::install(this);
}

SqlConnectionDialog::~SqlConnectionDialog() = default;

void SqlConnectionDialog::install()
{
    // The editor returns true only after OK, when the connection has already been changed. The
    // numeric owner is ignored; the active window becomes the parent instead.
    SqlServerConnection::SetEditor([](SqlServerConnection& connection, std::int32_t /*owner*/) {
        SqlConnectionDialog dialog(connection, QApplication::activeWindow());
        return dialog.exec() == QDialog::Accepted;
    });
}

void SqlConnectionDialog::updateLoginControls()
{
    const bool sqlLogin = cboAuthentication->currentIndex() == 1;
    txtUserName->setEnabled(sqlLogin);
    txtPassword->setEnabled(sqlLogin);
}

// Builds the connection the controls describe without changing m_connection. It starts from a
// copy, so whatever has no control here, and a password left unchanged, carries over.
SqlServerConnection SqlConnectionDialog::input() const
{
    SqlServerConnection result = m_connection;
    // Blanks around the instance are dropped, so " SRV\SQL " is stored as "SRV\SQL". The login
    // name and password are taken exactly as typed.
    result.SetServerInstance(txtInstance->text().trimmed().toStdString());
    result.setAuthentication(cboAuthentication->currentIndex() == 1 ? SqlServerConnection::Authentication::SqlServer
                                                                    : SqlServerConnection::Authentication::Integrated);
    // The login name is stored under Windows authentication too, although its box is then
    // disabled.
    result.setUserName(txtUserName->text().toStdString());
    if (!txtPassword->text().isEmpty())
        result.setPassword(txtPassword->text().toStdString());
    return result;
}

// Tries the input as it stands now, without storing it in the caller's connection.
void SqlConnectionDialog::cmdTest_Click()
{
    // The login runs on a thread of its own: the window stays usable for its whole time-out.
    const SqlServerConnection probe = input();
    if (!probe.IsConfigured()) {
        lblResult->setText(QStringLiteral("Enter a valid instance first."));
        return;
    }
    // Each test gets its own number, and an answer counts only while its number is still the
    // latest.
    const int number = ++m_probes;
    lblResult->setText(QStringLiteral("Trying to connect..."));
    // The button stays disabled until the answer arrives, so clicks cannot pile up tests.
    HoverCommandHost::setEnabled(cmdTest, false);
    // Becomes null when the dialog is destroyed, which can happen while the worker is still
    // waiting.
    QPointer<SqlConnectionDialog> self(this);
    // Copied here so that the worker reads no member of a dialog that may be gone.
    const int seconds = probeSeconds;
    QThread* worker = QThread::create([probe, self, number, seconds] {
        const auto outcome = probe.ProbeConnection({}, seconds, true);
        // Widgets may be touched only on the GUI thread, so the answer is queued to qApp, which
        // lives there and outlasts this dialog. The pointer is checked inside the queued call, on
        // the same thread that destroys the dialog.
        QMetaObject::invokeMethod(qApp, [self, number, outcome, seconds] {
            if (!self || number != self->m_probes)
                return;
            HoverCommandHost::setEnabled(self->cmdTest, true);
            self->lblResult->setText(resultText(outcome, seconds));
        });
    });
    // The thread has no parent and deletes itself when it ends, so closing the dialog neither
    // waits for it nor destroys it while it runs.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

QString SqlConnectionDialog::resultText(platform::SqlLoginProbe::Outcome outcome, int seconds)
{
    using Outcome = platform::SqlLoginProbe::Outcome;
    // There is no default branch, so a compiler can warn when an outcome is added without a text.
    // Failed leaves the switch and gets the general sentence at the end.
    switch (outcome) {
    case Outcome::LoggedIn:
        return QStringLiteral("The connection succeeded.");
    case Outcome::LoginRefused:
        return QStringLiteral("The connection failed: the server refused the login.");
    case Outcome::Refused:
        return QStringLiteral("The connection failed: the computer refused it (no SQL Server listens there).");
    case Outcome::Unreachable:
        return QStringLiteral("The connection failed: the server cannot be reached.");
    case Outcome::UnknownHost:
        return QStringLiteral("The connection failed: the server name is not known.");
    case Outcome::TimedOut:
        // With seconds at 15 this reads "no answer within 15 seconds."
        return QStringLiteral("The connection failed: no answer within %1 seconds.").arg(seconds);
    case Outcome::InvalidInstance:
        return QStringLiteral("Enter a valid instance first.");
    case Outcome::Failed:
        break;
    }
    return QStringLiteral("The connection failed.");
}

void SqlConnectionDialog::accept()
{
    // Assigned before the base call ends exec(), so the caller finds the new values as soon as
    // exec() returns.
    m_connection = input();
    QDialog::accept();
}

} // namespace korvale::dialogs
