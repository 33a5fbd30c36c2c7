#include "dialogs/SqlConnectionDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include "foundation/utillib/SqlServerConnection.h"
#include "platform/ui/DialogFocus.h"

namespace korvale::dialogs {

using bkUtilLib::SqlServerConnection;

SqlConnectionDialog::SqlConnectionDialog(SqlServerConnection& connection, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_connection(connection)
{
    setObjectName(QStringLiteral("SqlConnectionDialog"));
    setWindowTitle(QStringLiteral("SQL Server Connection"));

    txtInstance = new QLineEdit(QString::fromStdString(connection.ServerInstance()), this);
    txtInstance->setObjectName(QStringLiteral("txtInstance"));
    txtInstance->setPlaceholderText(QStringLiteral("SQLSERVER\\InstanceName"));
    cboAuthentication = new QComboBox(this);
    cboAuthentication->setObjectName(QStringLiteral("cboAuthentication"));
    cboAuthentication->addItem(QStringLiteral("Windows authentication"));
    cboAuthentication->addItem(QStringLiteral("SQL Server authentication"));
    cboAuthentication->setCurrentIndex(connection.authentication() == SqlServerConnection::Authentication::SqlServer);
    txtUserName = new QLineEdit(QString::fromStdString(connection.userName()), this);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    // The stored password stays where it is; an empty box keeps it.
    if (connection.hasPassword())
        txtPassword->setPlaceholderText(QStringLiteral("(unchanged)"));
    cmdTest = new QPushButton(QStringLiteral("&Test Connection"), this);
    cmdTest->setObjectName(QStringLiteral("cmdTest"));
    lblResult = new QLabel(this);
    lblResult->setObjectName(QStringLiteral("lblResult"));
    lblResult->setWordWrap(true);

    auto* form = new QFormLayout;
    const auto row = [form](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption);
        label->setBuddy(field);
        form->addRow(label, field);
        field->setAccessibleName(QString(caption).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
    };
    row(QStringLiteral("&Instance:"), txtInstance);
    row(QStringLiteral("&Authentication:"), cboAuthentication);
    row(QStringLiteral("&Login name:"), txtUserName);
    row(QStringLiteral("&Password:"), txtPassword);
    form->addRow(cmdTest, lblResult);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(cmdTest, &QPushButton::clicked, this, &SqlConnectionDialog::cmdTest_Click);
    connect(cboAuthentication, &QComboBox::currentIndexChanged, this, &SqlConnectionDialog::updateLoginControls);
    updateLoginControls();
    platform::ui::DialogFocus::install(this);
}

SqlConnectionDialog::~SqlConnectionDialog() = default;

void SqlConnectionDialog::install()
{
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

SqlServerConnection SqlConnectionDialog::input() const
{
    SqlServerConnection result = m_connection;
    result.SetServerInstance(txtInstance->text().trimmed().toStdString());
    result.setAuthentication(cboAuthentication->currentIndex() == 1 ? SqlServerConnection::Authentication::SqlServer
                                                                    : SqlServerConnection::Authentication::Integrated);
    result.setUserName(txtUserName->text().toStdString());
    if (!txtPassword->text().isEmpty())
        result.setPassword(txtPassword->text().toStdString());
    return result;
}

void SqlConnectionDialog::cmdTest_Click()
{
    // The login runs on a thread of its own: the window stays usable for its whole time-out.
    const SqlServerConnection probe = input();
    if (!probe.IsConfigured()) {
        lblResult->setText(QStringLiteral("Enter a valid instance first."));
        return;
    }
    const int number = ++m_probes;
    lblResult->setText(QStringLiteral("Trying to connect..."));
    cmdTest->setEnabled(false);
    QPointer<SqlConnectionDialog> self(this);
    const int seconds = probeSeconds;
    QThread* worker = QThread::create([probe, self, number, seconds] {
        const auto outcome = probe.ProbeConnection({}, seconds, true);
        QMetaObject::invokeMethod(qApp, [self, number, outcome, seconds] {
            if (!self || number != self->m_probes)
                return;
            self->cmdTest->setEnabled(true);
            self->lblResult->setText(resultText(outcome, seconds));
        });
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

QString SqlConnectionDialog::resultText(platform::SqlLoginProbe::Outcome outcome, int seconds)
{
    using Outcome = platform::SqlLoginProbe::Outcome;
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
    m_connection = input();
    QDialog::accept();
}

} // namespace korvale::dialogs
