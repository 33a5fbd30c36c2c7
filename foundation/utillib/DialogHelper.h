#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace korvale::foundation::bkUtilLib {

/// The GUI side that shows the library's modal choosers; a GUI program installs one at start.
class DialogBackend {
public:
    virtual ~DialogBackend() = default;
    virtual std::string browseForFolder(void* owner, std::string_view title, std::string_view startPath) = 0;
    virtual std::string chooseFile(void* owner, std::string_view filter, std::string_view initialFile,
                                   std::int32_t flags, std::string_view title) = 0;
};

/// Modal folder and file choosers. Without an installed backend every chooser reports "cancelled".
class DialogHelper final {
public:
    /// Installs the GUI that shows the choosers (null removes it).
    static void SetBackend(std::shared_ptr<DialogBackend> backend);

    /// The chosen folder (Windows path), or the empty text when cancelled.
    std::string BrowseForFolder(void* owner, std::string_view title, std::string_view startPath, bool newFolderButton,
                                std::int32_t reserved) const;
    /// The chosen file (Windows path), or the empty text when cancelled. Filter holds NUL-separated
    /// description and pattern pairs.
    std::string ChooseFile(void* owner, std::string_view reserved1, std::int32_t reserved2, std::string_view filter,
                           std::string_view initialFile, std::string_view reserved3, std::int32_t flags,
                           std::string_view title, std::int32_t reserved4) const;
};

} // namespace korvale::foundation::bkUtilLib
