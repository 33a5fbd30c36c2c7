#include "dialogs/ChooserBackendQt.h"

#include <filesystem>
#include <vector>

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStringList>

#include "dialogs/SqlConnectionDialog.h"
#include "dialogs/WindowLook.h"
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

// "Text files\0*.txt;*.log\0All\0*.*\0" as description and pattern pairs.
std::vector<std::pair<QString, QStringList>> filterPairs(std::string_view filter)
{
    const QStringList parts = fromView(filter).split(QChar(u'\0'), Qt::SkipEmptyParts);
    std::vector<std::pair<QString, QStringList>> pairs;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        pairs.emplace_back(parts[i], parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts));
    return pairs;
}

// Lists what ChooserBackendQt::listsFile lets through under the filter the user has chosen; the
// dialog's own name filter lets everything reach it.
class ListedFilesModel final : public QSortFilterProxyModel {
public:
    QStringList patterns;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files)
            return true;
        return ChooserBackendQt::listsFile(files->fileInfo(files->index(row, 0, parent)), patterns);
    }
};

} // namespace

std::string ChooserBackendQt::browseForFolder(void* owner, std::string_view title, std::string_view startPath)
{
    // The desktop's own folder chooser where it has one; Qt's in the windows' font otherwise.
    QFileDialog dialog(static_cast<QWidget*>(owner), fromView(title), startFolder(startPath));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFont(WindowLook::tahoma());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().constFirst();
    return chosen.isEmpty() ? std::string() : platform::WinPath::windowsPath(chosen.toStdString());
}

std::string ChooserBackendQt::chooseFile(void* owner, std::string_view filter, std::string_view initialFile,
                                         std::int32_t /*flags*/, std::string_view title)
{
    // Qt's own dialog, so that the list can follow our rule for host programs without a suffix.
    QFileDialog dialog(static_cast<QWidget*>(owner), fromView(title), startFolder(initialFile));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    dialog.setFont(WindowLook::tahoma());
    const auto pairs = filterPairs(filter);
    auto* listed = new ListedFilesModel;
    dialog.setProxyModel(listed);
    QStringList names;
    for (const auto& pair : pairs)
        names << pair.first + QStringLiteral(" (*)");
    if (!names.isEmpty()) {
        dialog.setNameFilters(names);
        listed->patterns = pairs.front().second;
    }
    QObject::connect(&dialog, &QFileDialog::filterSelected, listed, [listed, names, pairs](const QString& name) {
        const auto at = names.indexOf(name);
        if (at >= 0) {
            listed->patterns = pairs[static_cast<std::size_t>(at)].second;
            listed->invalidate();
        }
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().constFirst();
    return chosen.isEmpty() ? std::string() : platform::WinPath::windowsPath(chosen.toStdString());
}

bool ChooserBackendQt::listsFile(const QFileInfo& file, const QStringList& patterns)
{
    if (file.isDir())
        return true;
    // A filter is asked about every file of a folder in turn: its patterns are compiled once, into
    // one expression, not once per file.
    struct Compiled {
        QStringList patterns;
        QRegularExpression names;
        bool everyName = false;
        bool programs = false;
    };
    thread_local Compiled compiled{{QStringLiteral("\n")}, {}, false, false};
    if (compiled.patterns != patterns) {
        QStringList expressions;
        for (const QString& pattern : patterns)
            expressions << QRegularExpression::wildcardToRegularExpression(pattern);
        compiled.patterns = patterns;
        // As on Windows, "*.*" names every file, with or without a dot.
        compiled.everyName = patterns.contains(QStringLiteral("*.*"));
        compiled.programs = patterns.contains(QStringLiteral("*.exe"), Qt::CaseInsensitive);
        compiled.names = QRegularExpression(expressions.isEmpty() ? QStringLiteral("(?!)") : expressions.join(u'|'),
                                            QRegularExpression::CaseInsensitiveOption);
        compiled.names.optimize();
    }
    if (compiled.everyName || compiled.names.match(file.fileName()).hasMatch())
        return true;
    return compiled.programs && file.isFile() && file.isExecutable();
}

void ChooserBackendQt::install()
{
    foundation::bkUtilLib::DialogHelper::SetBackend(std::make_shared<ChooserBackendQt>());
    foundation::bkUtilLib::ControlHelper::SetBackend([](void* textBox) {
        if (auto* box = qobject_cast<QLineEdit*>(static_cast<QObject*>(textBox)))
            box->selectAll();
    });
    SqlConnectionDialog::install();
}

} // namespace korvale::dialogs
