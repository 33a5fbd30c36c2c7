/*
 * Gives FileError values a std::error_code form with readable messages, so callers handle them
 * like system errors.
 */
#include "platform/FileError.h"

#include <string>

namespace korvale::platform {

namespace {

class FileErrorCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "korvale.file"; }

    std::string message(int value) const override
    {
        switch (static_cast<FileError>(value)) {
        case FileError::BeingChanged:
            return "The file is being changed by another program";
        case FileError::NotARegularFile:
            return "Not a regular file";
        }
        return "Unknown file error";
    }
};

} // namespace

const std::error_category& fileErrorCategory()
{
    // Categories compare by address, so every code made here must refer to this one object; it is
    // built on first use.
    static const FileErrorCategory category;
    return category;
}

std::error_code make_error_code(FileError error)
{
    return {static_cast<int>(error), fileErrorCategory()};
}

} // namespace korvale::platform
