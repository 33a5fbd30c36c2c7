#include "dialogs/ChooserBackendQt.h"

#include <filesystem>

#include <QFileDialog>
#include <QLineEdit>
#include <QStringList>

#include "dialogs/SqlConnectionDialog.h"
#include "foundation/utillib/ControlHelper.h"
#include "platform/WinPath.h"

namespace korvale::dialogs {

namespace fs = std::filesystem;

namespace {

QString fromView(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Where a chooser opens for a Windows path: its host folder, or the nearest parent that exists.
QString startFolder(std::string_view windowsPath)
{
    if (windowsPath.empty())
        return {};
    fs::path host = platform::WinPath::hostPath(windowsPath);
    std::error_code ec;
    while (!host.empty() && !fs::is_directory(host, ec)) {
        const fs::path parent = host.parent_path();
        if (parent == host)
            break;
        host = parent;
    }
    return QString::fromStdString(host.string());
}

// "Text files\0*.txt\0All\0*.*\0" as Qt's "Text files (*.txt);;All (*.*)".
QString qtFilter(std::string_view filter)
{
    QStringList parts = fromView(filter).split(QChar(u'\0'), Qt::SkipEmptyParts);
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << QStringLiteral("%1 (%2)").arg(parts[i],
                                                 QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
    return filters.join(QStringLiteral(";;"));
}

} // namespace

std::string ChooserBackendQt::browseForFolder(void* owner, std::string_view title, std::string_view startPath)
{
    const QString chosen =
        QFileDialog::getExistingDirectory(static_cast<QWidget*>(owner), fromView(title), startFolder(startPath));
    return chosen.isEmpty() ? std::string() : platform::WinPath::windowsPath(chosen.toStdString());
}

std::string ChooserBackendQt::chooseFile(void* owner, std::string_view filter, std::string_view initialFile,
                                         std::int32_t /*flags*/, std::string_view title)
{
    const QString chosen = QFileDialog::getOpenFileName(static_cast<QWidget*>(owner), fromView(title),
                                                        startFolder(initialFile), qtFilter(filter));
    return chosen.isEmpty() ? std::string() : platform::WinPath::windowsPath(chosen.toStdString());
}

void ChooserBackendQt::install()
{
    bkUtilLib::DialogHelper::SetBackend(std::make_shared<ChooserBackendQt>());
    bkUtilLib::ControlHelper::SetBackend([](void* textBox) {
        if (auto* box = qobject_cast<QLineEdit*>(static_cast<QObject*>(textBox)))
            box->selectAll();
    });
    SqlConnectionDialog::install();
}

} // namespace korvale::dialogs
