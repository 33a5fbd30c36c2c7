#pragma once

#include <QStringList>

#include "foundation/utillib/DialogHelper.h"

class QFileInfo;

namespace korvale::dialogs {

/// The utility library's folder and file choosers as Qt's standard dialogs: a Windows start path
/// opens at its host folder (or its nearest existing parent), a chosen host path comes back as the
/// Windows path that maps to it.
class ChooserBackendQt final : public foundation::bkUtilLib::DialogBackend {
public:
    std::string browseForFolder(void* owner, std::string_view title, std::string_view startPath) override;
    std::string chooseFile(void* owner, std::string_view filter, std::string_view initialFile, std::int32_t flags,
                           std::string_view title) override;

    /// Whether the file chooser lists file under a filter of these patterns: a folder always; a file
    /// whose name matches one of them (letter case ignored); under a filter for Windows programs
    /// ("*.exe"), also a file that carries the run bit, since host programs have no suffix.
    static bool listsFile(const QFileInfo& file, const QStringList& patterns);

    /// Installs the Qt choosers, the text boxes' select-all and the SQL Server settings dialog
    /// as the utility library's GUI.
    static void install();
};

} // namespace korvale::dialogs
