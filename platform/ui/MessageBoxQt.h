#pragma once

#include <optional>

#include <QString>

class QWidget;

namespace korvale::platform::ui {

/// Message boxes through QMessageBox, with the icon, buttons and title the program names
/// (flags and answers as platform::MessageBox gives them), and a test hook for the next prompt.
class MessageBoxQt final {
public:
    MessageBoxQt() = delete;

    /// One prompt as it was asked.
    struct Prompt {
        QString text;
        int flags = 0;
        QString title;
    };

    /// Shows a modal message box; the answer (platform::MessageBox::Result). An empty title is
    /// the program's title.
    static int show(QWidget* parent, const QString& text, int flags, const QString& title = {});
    /// Shows a message that needs no answer and returns at once: the box waits on screen, not the
    /// caller, until its OK or the program's end closes it. One without a parent comes up from the
    /// event loop. A notice with the same title and text still open comes to the front instead of a
    /// second one. The test hook answers it as a prompt.
    static void notify(QWidget* parent, const QString& text, int flags, const QString& title = {});
    /// How many notices are open now (on screen, or coming up from the event loop).
    static int openNoticeCount();
    /// Makes this the presenter and notifier of platform::MessageBox, so core code's messages appear on screen.
    static void install();
    /// Test hook: the next prompt is not shown but answered at once with answer.
    static void setNextAnswer(int answer);
    /// The last prompt asked (shown or answered by the hook); none before the first.
    static std::optional<Prompt> lastPrompt();
    /// Forgets the last prompt and any pending answer.
    static void reset();
};

} // namespace korvale::platform::ui
