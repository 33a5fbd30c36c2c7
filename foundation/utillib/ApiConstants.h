#pragma once

#include <cstdint>

namespace bkUtilLib {

/// Sizes the library's callers reserve for Windows text fields.
class ApiConstants final {
public:
    /// Characters to reserve for a name such as a volume label.
    std::int32_t NameBufferLength() const { return 261; }
};

} // namespace bkUtilLib
