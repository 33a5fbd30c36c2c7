/*
 * Paints a dotted focus rectangle in a colour that stands out from what lies behind it. paintEvent
 * takes the background from the parent's palette, draw works out the dots, and colourOn chooses
 * their colour by contrastRatio.
 */
#include "dialogs/FocusFrame.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPolygon>

namespace korvale::dialogs {

namespace {

// Runs from 0 for black to 1 for white; the channels are made linear before they are weighted.
double relativeLuminance(const QColor& colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

} // namespace

FocusFrame::FocusFrame(QWidget* parent)
    : QFocusFrame(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The order of the colours does not matter. Equal colours give 1, black and white (1 + 0.05) /
// 0.05 = 21.
double FocusFrame::contrastRatio(const QColor& first, const QColor& second)
{
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor FocusFrame::colourOn(const QColor& background)
{
    const QColor rgb = background.toRgb();
    const QColor inverse(255 - rgb.red(), 255 - rgb.green(), 255 - rgb.blue());
    if (contrastRatio(inverse, background) >= MinimumContrast)
        return inverse;
    // A mid-grey's inverse is a mid-grey: the extreme that stands out more takes its place.
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // For grey 128, black gives about 5.3 and white about 3.95, so black is taken.
    return contrastRatio(black, background) >= contrastRatio(white, background) ? black : white;
}

void FocusFrame::draw(QPainter& painter, const QRect& rect, const QColor& background)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    // Every other pixel, the pattern fixed to the surface, as the system's focus rectangle is.
    const QPoint origin = painter.deviceTransform().map(QPoint(0, 0));
    // With the origin at (3, 0), the point (0, 0) sums to 3 and is skipped, while (1, 0) sums to 4
    // and is drawn.
    const auto on = [&origin](int x, int y) { return (x + origin.x() + y + origin.y()) % 2 == 0; };
    QPolygon dots;
    const int left = rect.left();
    const int top = rect.top();
    const int right = rect.right();
    const int bottom = rect.bottom();
    for (int x = left; x <= right; ++x) {
        if (on(x, top))
            dots << QPoint(x, top);
        if (bottom != top && on(x, bottom))
            dots << QPoint(x, bottom);
    }
    // The corners belong to the horizontal pass above, so this one leaves out the top and bottom
    // rows.
    for (int y = top + 1; y < bottom; ++y) {
        if (on(left, y))
            dots << QPoint(left, y);
        if (right != left && on(right, y))
            dots << QPoint(right, y);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Width 0 makes a cosmetic pen: dots stay one device pixel under any scaling.
    painter.setPen(QPen(colourOn(background), 0));
    painter.drawPoints(dots);
    painter.restore();
}

void FocusFrame::paintEvent(QPaintEvent* /*event*/)
{
    if (!widget())
        return;
    QPainter painter(this);
    const QWidget* under = parentWidget();
    draw(painter, rect(), under ? under->palette().color(under->backgroundRole()) : palette().color(QPalette::Window));
}

} // namespace korvale::dialogs
