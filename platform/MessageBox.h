#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace korvale::platform {

/// Message boxes for code that links no GUI toolkit: a GUI program installs a presenter; without
/// one the message goes to standard error and the default button is the answer.
class MessageBox final {
public:
    MessageBox() = delete;

    /// Buttons and icon, as the design combines them.
    enum Flags : int {
        OkOnly = 0,
        OkCancel = 1,
        YesNo = 4,
        Critical = 16,
        Question = 32,
        Exclamation = 48,
        Information = 64,
    };
    /// The button that closed the box.
    enum Result : int { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

    using Presenter = std::function<int(std::string_view text, int flags, std::string_view title)>;
    using Notifier = std::function<void(std::string_view text, int flags, std::string_view title)>;

    /// Installs the GUI that shows message boxes (empty: back to standard error).
    static void setPresenter(Presenter presenter);
    /// Installs the GUI that shows notices without waiting for them (empty: notices are shown as boxes).
    static void setNotifier(Notifier notifier);
    /// The title used when a caller names none (the program's title).
    static void setDefaultTitle(std::string title);
    static std::string defaultTitle();
    /// Shows a message box and returns the button that closed it.
    static int show(std::string_view text, int flags = OkOnly, std::string_view title = {});
    /// Tells something that needs no answer: the caller goes on while the notice waits on screen.
    static void notify(std::string_view text, int flags = OkOnly, std::string_view title = {});
};

} // namespace korvale::platform
