#pragma once

#include <QLabel>

namespace korvale::dialogs {

/// A label of the main window's command panel: it raises Click when the left button is pressed
/// and released over it, as the window's labels do, and from the keyboard when it has the focus
/// (Tab reaches it; Enter or Space runs it).
class CommandLabel final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CommandLabel)

public:
    explicit CommandLabel(const QString& caption, QWidget* parent = nullptr);

Q_SIGNALS:
    /// The label was clicked with the left button.
    void Click();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_pressed = false;
    bool m_spacePressed = false;
};

} // namespace korvale::dialogs
