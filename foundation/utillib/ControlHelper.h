#pragma once

#include <functional>

namespace korvale::foundation::bkUtilLib {

/// Control services; the GUI program installs the implementation (the core links no widgets).
class ControlHelper final {
public:
    using SelectAllFn = std::function<void(void* textBox)>;

    /// Installs the function that selects a text box's whole text.
    static void SetBackend(SelectAllFn selectAll);

    /// Selects the whole text of the given text box (a widget pointer); nothing without a backend.
    void SelectAllText(void* textBox) const;
};

} // namespace korvale::foundation::bkUtilLib
