/*
 * Passes each chooser request to the one DialogBackend the whole process shares, held in a slot
 * that SetBackend fills, replaces or empties. The reserved parameters and the new-folder flag are
 * dropped here and do not reach the backend.
 */
#include "foundation/utillib/DialogHelper.h"

namespace korvale::foundation::bkUtilLib {

namespace {
std::shared_ptr<DialogBackend>& backendSlot()
{
    static std::shared_ptr<DialogBackend> backend;
    return backend;
}
} // namespace

void DialogHelper::SetBackend(std::shared_ptr<DialogBackend> backend)
{
    backendSlot() = std::move(backend);
}

std::string DialogHelper::BrowseForFolder(void* owner, std::string_view title, std::string_view startPath,
                                          bool /*newFolderButton*/, std::int32_t /*reserved*/) const
{
    // The copied shared_ptr keeps this backend alive until the modal call returns, even if
    // SetBackend replaces it meanwhile.
    const auto backend = backendSlot();
    return backend ? backend->browseForFolder(owner, title, startPath) : std::string();
}

std::string DialogHelper::ChooseFile(void* owner, std::string_view /*reserved1*/, std::int32_t /*reserved2*/,
                                     std::string_view filter, std::string_view initialFile,
                                     std::string_view /*reserved3*/, std::int32_t flags, std::string_view title,
                                     std::int32_t /*reserved4*/) const
{
    const auto backend = backendSlot();
    return backend ? backend->chooseFile(owner, filter, initialFile, flags, title) : std::string();
}

} // namespace korvale::foundation::bkUtilLib
