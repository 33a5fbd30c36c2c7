#pragma once

#include "foundation/utillib/DialogHelper.h"

namespace korvale::dialogs {

/// The utility library's folder and file choosers as Qt's standard dialogs: a Windows start path
/// opens at its host folder (or its nearest existing parent), a chosen host path comes back as the
/// Windows path that maps to it.
class ChooserBackendQt final : public bkUtilLib::DialogBackend {
public:
    std::string browseForFolder(void* owner, std::string_view title, std::string_view startPath) override;
    std::string chooseFile(void* owner, std::string_view filter, std::string_view initialFile, std::int32_t flags,
                           std::string_view title) override;

    /// Installs the Qt choosers, the text boxes' select-all and the SQL Server settings dialog
    /// as the utility library's GUI.
    static void install();
};

} // namespace korvale::dialogs
