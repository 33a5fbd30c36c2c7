#pragma once

#include <cstdint>

namespace korvale::foundation::bkUtilLib {

/// Sizes the library's callers reserve for Windows text fields.
class ApiConstants final {
public:
    /// Characters to reserve for a name such as a volume label.
    std::int32_t NameBufferLength() const { return 261; }
};

} // namespace korvale::foundation::bkUtilLib
