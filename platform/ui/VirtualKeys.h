#pragma once

#include <Qt>

#include "platform/ui/korvale_hosting_export.h"

class QKeyEvent;

namespace korvale::platform::ui {

/// Windows virtual-key codes and shift masks for Qt keyboard and mouse input.
class KORVALE_HOSTING_EXPORT VirtualKeys final {
public:
    VirtualKeys() = delete;

    /// The virtual-key code of a key event (VK_*), 0 for a key without one.
    static int keyCode(const QKeyEvent& event);
    /// The Shift argument of key and mouse events: 1 Shift, 2 Ctrl, 4 Alt.
    static short shiftMask(Qt::KeyboardModifiers modifiers);
    /// The Button argument of mouse events: 1 left, 2 right, 4 middle, combined.
    static short buttonMask(Qt::MouseButtons buttons);
    /// The character code a typed key gives (KeyAscii) in the ANSI code page, 0 when it types none.
    static short keyAscii(const QKeyEvent& event);
};

} // namespace korvale::platform::ui
