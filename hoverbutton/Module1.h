#pragma once

#include <cstdint>

#include <QString>

namespace korvale::hoverbutton {

/// The library's small shared helpers.
class Module1 final {
public:
    Module1() = delete;

    /// A colour with the high bit set is the system colour of the low 31 bits; others stay.
    static std::uint32_t TranslateColour(std::uint32_t Colour);
    /// The text up to, not including, its first character 0.
    static QString StripNulls(const QString& Text);
    /// The larger of two values.
    static std::int32_t MaxLong(std::int32_t a, std::int32_t b);
};

} // namespace korvale::hoverbutton
