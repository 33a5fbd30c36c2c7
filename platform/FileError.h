#pragma once

#include <system_error>
#include <type_traits>

namespace korvale::platform {

/// Why a file could not be used, where the system has no reason of its own to give.
enum class FileError {
    BeingChanged = 1, ///< another program held the file's lock for longer than we wait
    NotARegularFile,  ///< a FIFO, a device or a socket stands where a file was expected
};

/// The category of FileError, whose messages read like the system's own.
const std::error_category& fileErrorCategory();

/// Makes a FileError usable wherever a std::error_code is.
std::error_code make_error_code(FileError error);

} // namespace korvale::platform

template <>
struct std::is_error_code_enum<korvale::platform::FileError> : std::true_type {
};
