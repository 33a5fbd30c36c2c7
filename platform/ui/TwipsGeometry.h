#pragma once

#include <QRect>

class QWidget;

namespace korvale::platform::ui {

/// Places widgets in twips as window definitions give them. The exact twips stay with the
/// widget, so layout arithmetic in twips never accumulates pixel rounding.
class TwipsGeometry final {
public:
    TwipsGeometry() = delete;

    /// Moves and sizes widget to left,top and width x height twips (the widget gets rounded pixels).
    static void place(QWidget* widget, int left, int top, int width, int height);
    /// Places widget at rect (in twips).
    static void place(QWidget* widget, const QRect& twips);
    /// The widget's place in twips: as last placed, or its pixels times 15 when never placed.
    static QRect rect(const QWidget* widget);
    /// Moves the left edge, keeping the rest.
    static void setLeft(QWidget* widget, int left);
    /// Moves the top edge, keeping the rest.
    static void setTop(QWidget* widget, int top);
    /// Changes the width, keeping the rest.
    static void setWidth(QWidget* widget, int width);
    /// Changes the height, keeping the rest.
    static void setHeight(QWidget* widget, int height);
    /// Twips to whole pixels, rounded to the nearest.
    static int toPixels(int twips);
};

} // namespace korvale::platform::ui
