#pragma once

#include <string_view>

namespace korvale::agent {

/// The agent's message boxes, shown by its GUI module (Qt), which is loaded at the first box.
class MessageBoxModule final {
public:
    MessageBoxModule() = delete;

    /// Makes platform::MessageBox show its boxes through the GUI module.
    static void install();
    /// Shows one box through the GUI module; without a display or the module, the title and text
    /// go to standard error and the default button is the answer.
    static int show(std::string_view text, int flags, std::string_view title);
};

} // namespace korvale::agent
