#pragma once

#include <QLabel>
#include <QPointer>

namespace korvale::dialogs {

/// A label that runs something, as the main window's commands and the About window's links do: it
/// raises Click when the left button is pressed and released over it, and from the keyboard when
/// it has the focus (Tab reaches it; Enter or Space runs it, Enter before the window's default
/// button). A dotted frame shows the focus: around the caption, or around the whole label when it
/// has none (a picture whose children cover it). Assistive technology reads it as a link it can press.
class CommandLabel final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CommandLabel)

public:
    explicit CommandLabel(const QString& caption, QWidget* parent = nullptr);
    ~CommandLabel() override;

    /// Marks the label as the rest of the caption of the command before it: the mouse runs it, but
    /// assistive technology reads that command alone, as one link.
    void setContinuesCaption(bool continues) { m_continuesCaption = continues; }
    bool continuesCaption() const { return m_continuesCaption; }

Q_SIGNALS:
    /// The label was clicked with the left button.
    void Click();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> m_ring; // the frame around a label without caption while it has the focus
    bool m_pressed = false;
    bool m_spacePressed = false;
    bool m_continuesCaption = false;
};

} // namespace korvale::dialogs
