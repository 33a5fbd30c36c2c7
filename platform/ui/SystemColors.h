#pragma once

#include <cstdint>

#include <QColor>

#include "platform/ui/korvale_hosting_export.h"

namespace korvale::platform::ui {

/// The system colours of the Windows design, resolved through one table to the application
/// palette. Colours are COLORREF values (0x00BBGGRR) unless they are QColors.
class KORVALE_HOSTING_EXPORT SystemColors final {
public:
    SystemColors() = delete;

    /// System colour indexes the program uses (the OLE_COLOR 0x80000000 + index names them).
    enum Index : int {
        Window = 5,
        WindowText = 8,
        Highlight = 13,
        HighlightText = 14,
        ButtonFace = 15,
        ButtonShadow = 16,
        GrayText = 17,
        ButtonText = 18,
        ButtonHighlight = 20,
        DarkShadow3D = 21,
        Light3D = 22,
    };

    /// The colour of a system colour index (GetSysColor); 0 (black) for an index the table lacks.
    static std::uint32_t sysColor(int index);
    /// An OLE_COLOR as a COLORREF: the high bit selects a system colour, any other value is kept.
    static std::uint32_t resolve(std::uint32_t oleColor);
    /// An OLE_COLOR or COLORREF as an opaque QColor: the high bit selects a system colour,
    /// otherwise the high byte is ignored. Every Windows colour reaches Qt through here.
    static QColor toQColor(std::uint32_t color);
    /// A QColor as a COLORREF.
    static std::uint32_t toColorRef(const QColor& color);
};

} // namespace korvale::platform::ui
