#pragma once

namespace korvale::dialogs {

/// Drop-down lists told to assistive technology by their own names: a list named by its label
/// reads as that name, its chosen entry as its value, its entries as its child.
class DropDownAccessible final {
public:
    DropDownAccessible() = delete;

    /// Installs the interface for every drop-down list of the program (once; later calls do nothing).
    static void install();
};

} // namespace korvale::dialogs
