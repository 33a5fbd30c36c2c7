#pragma once

#include <QColor>
#include <QFocusFrame>
#include <QRect>

class QPainter;

namespace korvale::dialogs {

/// The dotted focus frame of the controls that draw none of their own (the command labels, the
/// About window's links and banner): every other pixel of a one-pixel frame, in a colour that
/// stands out at least 3:1 from the background it is drawn on. As a widget, it rings a control
/// whose children cover it just outside its edges, and is no part of the accessibility tree.
class FocusFrame final : public QFocusFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FocusFrame)

public:
    /// The least contrast the frame keeps against its background.
    static constexpr double MinimumContrast = 3.0;

    /// A frame, hidden until setWidget names the control it rings.
    explicit FocusFrame(QWidget* parent = nullptr);

    /// Draws the dotted frame along the inside of rect, over background.
    static void draw(QPainter& painter, const QRect& rect, const QColor& background);
    /// The frame's colour on background: its inverse, or black or white where the inverse is too close.
    static QColor colourOn(const QColor& background);
    /// The contrast ratio of two colours by their relative luminance (1 to 21).
    static double contrastRatio(const QColor& first, const QColor& second);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace korvale::dialogs
