#pragma once

class QWidget;

namespace korvale::platform::ui {

/// Where a window's keyboard focus starts, as a Windows dialog's does: on the first control of its
/// tab order, each time the window opens.
class DialogFocus final {
public:
    DialogFocus() = delete;

    /// The first control of the window's tab order that can take the focus now; nullptr if none.
    static QWidget* firstControl(const QWidget* window);
    /// Makes the checked option button of each group its tab stop, as Windows does.
    static void tabToCheckedOptions(QWidget* window);
    /// Gives the focus to that control, the groups' tab stops on their checked options.
    static void focusFirstControl(QWidget* window);
    /// Makes every opening of the window (each show by the program) start on that control, chosen
    /// once the window's own show handling has run.
    static void install(QWidget* window);
};

} // namespace korvale::platform::ui
