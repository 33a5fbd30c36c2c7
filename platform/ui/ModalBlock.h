#pragma once

#include "platform/ui/korvale_hosting_export.h"

class QWidget;

namespace korvale::platform::ui {

/// Whether a modal window keeps a control from being used, as it keeps the mouse and keys away:
/// the press a screen reader or a voice command asks for reaches the control by no input event,
/// so the control's press asks this first.
class KORVALE_HOSTING_EXPORT ModalBlock final {
public:
    ModalBlock() = delete;

    /// True when a modal window other than the control's own window, and other than a window its
    /// own opened, is open over it.
    static bool blocks(const QWidget* control);
};

} // namespace korvale::platform::ui
