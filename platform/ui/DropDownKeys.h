#pragma once

class QComboBox;

namespace korvale::platform::ui {

/// Enter and Esc in an open drop-down list only close the list, as on Windows: they never reach the
/// window's default or cancel button, also when the list has no current item.
class DropDownKeys final {
public:
    DropDownKeys() = delete;

    /// Gives the list this behaviour for its life.
    static void install(QComboBox* list);
};

} // namespace korvale::platform::ui
