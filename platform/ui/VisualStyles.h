#pragma once

#include <cstdint>

#include <QRect>
#include <QSize>
#include <QString>

#include "platform/ui/korvale_hosting_export.h"

class QWidget;

namespace korvale::platform::ui {

class DeviceContext;

/// The visual-style (theme) functions, drawn with the application's QStyle. A theme handle names
/// one theme class ("Button" or "Toolbar") for one window; 0 is no handle.
class KORVALE_HOSTING_EXPORT VisualStyles final {
public:
    VisualStyles() = delete;

    using Handle = std::uintptr_t;

    /// Theme parts and properties the program asks for.
    enum : int {
        ButtonPushButton = 1,  // BP_PUSHBUTTON
        ToolbarSeparator = 5,  // TP_SEPARATOR
        ContentMargins = 3602, // TMT_CONTENTMARGINS
        SizeMinimum = 0,       // TS_MIN
    };

    /// A MARGINS record: left, right, top, bottom.
    struct Margins {
        std::int32_t left = 0;
        std::int32_t right = 0;
        std::int32_t top = 0;
        std::int32_t bottom = 0;
    };

    /// OpenThemeData: a handle for the first known class of a semicolon-separated list, or 0.
    static Handle openThemeData(QWidget* window, const QString& classList);
    /// CloseThemeData: false for a handle that is not open.
    static bool closeThemeData(Handle theme);
    /// Number of handles open in this module (for leak checks).
    static int openHandleCount();

    /// DrawThemeBackground of a part in a state into rect, clipped to clip when given.
    static void drawThemeBackground(Handle theme, DeviceContext& dc, int part, int state, const QRect& rect,
                                    const QRect* clip = nullptr);
    /// GetThemeMargins of a part in a state; all 0 for an unknown handle, part or property.
    static Margins themeMargins(Handle theme, int part, int state, int propertyId);
    /// GetThemePartSize of a part in a state; empty for an unknown handle or part.
    static QSize themePartSize(Handle theme, int part, int state, int sizeType);
};

} // namespace korvale::platform::ui
