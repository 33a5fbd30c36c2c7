#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/utillib/DateTimeRecord.h"

namespace korvale::foundation::bkUtilLib {

/// File and folder services on Windows path text.
class FolderHelper final {
public:
    /// True when Path names an existing file (not a folder).
    bool FileExists(std::string_view path) const;
    /// True when Path names an existing folder. Never blocks the caller uninterruptibly on a hung mount.
    bool FolderExists(std::string_view path) const;
    /// Creates the folder with every missing parent; true when it exists afterwards.
    bool CreateFolder(std::string_view path, std::int32_t reserved) const;
    /// Size in bytes; 0 when missing.
    double FileLength(std::string_view path) const;
    /// The folder part of Path, without trailing backslash.
    std::string ParentFolder(std::string_view path, std::int32_t reserved) const;
    /// Display title of a file: its name without folder and extension.
    std::string GetFileTitle(std::string_view path) const;
    /// Windows special folder by CSIDL, no trailing backslash.
    std::string GetSpecialFolder(std::int32_t csidl) const;
    /// The file's times; all zero when it is missing.
    FileTimes GetFileTimes(std::string_view path) const;
};

} // namespace korvale::foundation::bkUtilLib
