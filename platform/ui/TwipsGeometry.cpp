/*
 * Stores a widget's exact twips rectangle in a dynamic property and derives its pixel geometry
 * from that. The setters read the rectangle back, change one value and place the widget again.
 */
#include "platform/ui/TwipsGeometry.h"

#include <cmath>

#include <QVariant>
#include <QWidget>

#include "platform/ui/ScaleUnits.h"

namespace korvale::platform::ui {

namespace {
constexpr const char* kProperty = "twipsGeometry";
} // namespace

void TwipsGeometry::place(QWidget* widget, int left, int top, int width, int height)
{
    place(widget, QRect(left, top, width, height));
}

void TwipsGeometry::place(QWidget* widget, const QRect& twips)
{
    widget->setProperty(kProperty, twips);
    // Edges are rounded, not sizes, so neighbouring controls meet as they do in twips.
    const int left = toPixels(twips.left());
    const int top = toPixels(twips.top());
    // QRect::right() is one less than left plus width, so the edge is summed here.
    const int right = toPixels(twips.left() + twips.width());
    const int bottom = toPixels(twips.top() + twips.height());
    // Two controls 22 twips wide at 0 and 22 get the edges 0, 1 and 3: they are 1 and 2 pixels
    // wide and touch.
    widget->setGeometry(left, top, right - left, bottom - top);
}

QRect TwipsGeometry::rect(const QWidget* widget)
{
    const QVariant stored = widget->property(kProperty);
    // The stored twips win, even if the widget's pixels were changed by other means since.
    if (stored.isValid())
        return stored.toRect();
    const QRect pixels = widget->geometry();
    const int t = ScaleUnits::twipsPerPixel;
    return {pixels.x() * t, pixels.y() * t, pixels.width() * t, pixels.height() * t};
}

void TwipsGeometry::setLeft(QWidget* widget, int left)
{
    QRect r = rect(widget);
    // moveLeft keeps the width, where QRect::setLeft would change it.
    r.moveLeft(left);
    place(widget, r);
}

void TwipsGeometry::setTop(QWidget* widget, int top)
{
    QRect r = rect(widget);
    r.moveTop(top);
    place(widget, r);
}

void TwipsGeometry::setWidth(QWidget* widget, int width)
{
    QRect r = rect(widget);
    r.setWidth(width);
    place(widget, r);
}

void TwipsGeometry::setHeight(QWidget* widget, int height)
{
    QRect r = rect(widget);
    r.setHeight(height);
    place(widget, r);
}

int TwipsGeometry::toPixels(int twips)
{
    return static_cast<int>(std::lround(ScaleUnits::twipsToPixels(twips)));
}

} // namespace korvale::platform::ui
