/*
 * Draws GDI-style shapes, bitmaps and text into the image of a DeviceContext. Fills, lines and
 * blits write 32-bit pixels straight into the scan lines, so the target must have a 32-bit format
 * such as the one createBitmap() gives; text and enabled icons go through QPainter instead. Source
 * images are first brought to 32 bits by asRgb32(), colours are turned from COLORREF into QRgb,
 * and direct writes force the alpha byte to 255. Without a target image the drawing calls return
 * without effect.
 */
#include "platform/ui/Gdi.h"

#include <algorithm>
#include <cstdlib>

#include <QFontMetrics>
#include <QPainter>

#include "platform/ui/DeviceContext.h"
#include "platform/ui/SystemColors.h"

namespace korvale::platform::ui {

namespace {

QRgb colorRefToRgb(std::uint32_t colorRef)
{
    return SystemColors::toQColor(colorRef).rgb();
}

// Every pixel write goes through here so that drawing outside the image is clipped.
void setPixel(QImage& image, int x, int y, QRgb rgb)
{
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return;
    reinterpret_cast<QRgb*>(image.scanLine(y))[x] = 0xFF000000u | rgb;
}

// Does no range check, unlike setPixel(), so callers must pass a point inside the image.
QRgb pixel(const QImage& image, int x, int y)
{
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
}

// Takes right and bottom as exclusive bounds and clips the area once, so the row loop needs no
// test per pixel.
void fillSpan(QImage& image, int left, int top, int right, int bottom, QRgb rgb)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, image.width());
    bottom = std::min(bottom, image.height());
    for (int y = top; y < bottom; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // For an area wholly beside the image, right can end up below left; raising the end to
        // left makes the range empty instead of reversed.
        std::fill(line + left, line + std::max(left, right), 0xFF000000u | rgb);
    }
}

// Our drawing reads and writes 32-bit pixels directly.
QImage asRgb32(const QImage& image)
{
    // Both formats keep a pixel as 0xAARRGGBB, so no conversion is needed and the returned image
    // shares its pixels with the argument until one of them is written.
    if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32)
        return image;
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

struct EdgeColors {
    int topLeft;
    int bottomRight;
};

// The classic 3-D scheme: light from the top left, the outer line darker than the inner one.
bool edgeColors(unsigned layerBits, bool outer, EdgeColors& colors)
{
    const unsigned raised = outer ? Gdi::RaisedOuter : Gdi::RaisedInner;
    const unsigned sunken = outer ? Gdi::SunkenOuter : Gdi::SunkenInner;
    // An exact comparison, not a bit test: a layer with neither bit set, or with both, gets no
    // colours and so no line.
    if (layerBits == raised) {
        colors = outer ? EdgeColors{SystemColors::Light3D, SystemColors::DarkShadow3D}
                       : EdgeColors{SystemColors::ButtonHighlight, SystemColors::ButtonShadow};
        return true;
    }
    if (layerBits == sunken) {
        colors = outer ? EdgeColors{SystemColors::ButtonShadow, SystemColors::ButtonHighlight}
                       : EdgeColors{SystemColors::DarkShadow3D, SystemColors::Light3D};
        return true;
    }
    return false;
}

// Pixels of the emboss mask: everything that is not white once drawn on white.
QImage embossMask(const QImage& image, const QSize& size)
{
    // The white ground makes fully transparent pixels count as background just as white ones do,
    // while a partly transparent dark pixel mixes to grey and belongs to the shape.
    QImage onWhite(size, QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    QPainter painter(&onWhite);
    painter.drawImage(0, 0, image);
    return onWhite;
}

void drawEmbossed(QImage& target, const QImage& onWhite, const QPoint& pos)
{
    const QRgb highlight = colorRefToRgb(SystemColors::sysColor(SystemColors::ButtonHighlight));
    const QRgb shadow = colorRefToRgb(SystemColors::sysColor(SystemColors::ButtonShadow));
    // The highlight goes first, one pixel down and right, and the shadow then covers it at the
    // true position. A shape pixel at (3, 3) lights (4, 4), which stays light only if the shape
    // has no pixel there; in the reverse order the highlight would eat into the shape.
    for (int pass = 0; pass < 2; ++pass) {
        const int offset = pass == 0 ? 1 : 0;
        const QRgb rgb = pass == 0 ? highlight : shadow;
        for (int y = 0; y < onWhite.height(); ++y)
            for (int x = 0; x < onWhite.width(); ++x)
                if ((pixel(onWhite, x, y) & 0xFFFFFFu) != 0xFFFFFFu)
                    setPixel(target, pos.x() + x + offset, pos.y() + y + offset, rgb);
    }
}

} // namespace

void Gdi::fillRect(DeviceContext& dc, const QRect& rect, std::uint32_t colorRef)
{
    if (!dc.image())
        return;
    fillSpan(*dc.image(), rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height(),
             colorRefToRgb(colorRef));
}

void Gdi::fillRectPattern(DeviceContext& dc, const QRect& rect, const QImage& tile)
{
    if (!dc.image() || tile.isNull())
        return;
    QImage& image = *dc.image();
    const QImage pattern = asRgb32(tile);
    const int tw = pattern.width();
    const int th = pattern.height();
    const QPoint origin = dc.brushOrigin();
    const int top = std::max(rect.y(), 0);
    const int bottom = std::min(rect.y() + rect.height(), image.height());
    const int left = std::max(rect.x(), 0);
    const int right = std::min(rect.x() + rect.width(), image.width());
    for (int y = top; y < bottom; ++y) {
        // The remainder of a negative number is negative in C++, so th is added and the remainder
        // taken again. With th = 8, y = 0 and an origin at 3, -3 % 8 is -3, and -3 + 8 gives row
        // 5. Row 0 of the tile thus falls on the origin, whatever rectangle is filled.
        const QRgb* from = reinterpret_cast<const QRgb*>(pattern.constScanLine(((y - origin.y()) % th + th) % th));
        QRgb* to = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = left; x < right; ++x)
            to[x] = 0xFF000000u | from[((x - origin.x()) % tw + tw) % tw];
    }
}

void Gdi::drawEdge(DeviceContext& dc, const QRect& rect, unsigned edge, unsigned flags)
{
    if (!dc.image())
        return;
    QImage& image = *dc.image();
    int left = rect.x();
    int top = rect.y();
    int right = rect.x() + rect.width();
    int bottom = rect.y() + rect.height();
    // The outer line is drawn first and the rectangle then shrinks by one pixel on the sides in
    // flags, so the inner line lies just within it. For a 10 by 10 rectangle at 0 with all sides
    // and both layers, the lines take columns 0 and 9, then 1 and 8. A layer without colours is
    // skipped before the shrinking, so an inner line on its own lies on the rectangle's border.
    for (const bool outer : {true, false}) {
        EdgeColors colors{};
        const unsigned layer = edge & (outer ? (RaisedOuter | SunkenOuter) : (RaisedInner | SunkenInner));
        if (!edgeColors(layer, outer, colors) || left >= right || top >= bottom)
            continue;
        const QRgb lt = colorRefToRgb(SystemColors::sysColor(colors.topLeft));
        const QRgb rb = colorRefToRgb(SystemColors::sysColor(colors.bottomRight));
        // The shadow sides run the full length and so own the top-right and bottom-left corners.
        if (flags & Left)
            fillSpan(image, left, top, left + 1, bottom, lt);
        if (flags & Top)
            fillSpan(image, left, top, right, top + 1, lt);
        if (flags & Right)
            fillSpan(image, right - 1, top, right, bottom, rb);
        if (flags & Bottom)
            fillSpan(image, left, bottom - 1, right, bottom, rb);
        if (flags & Left)
            ++left;
        if (flags & Top)
            ++top;
        if (flags & Right)
            --right;
        if (flags & Bottom)
            --bottom;
    }
    // By now the rectangle has lost the lines drawn, so the face colour fills only what they
    // enclose.
    if ((flags & Middle) && left < right && top < bottom)
        fillSpan(image, left, top, right, bottom, colorRefToRgb(SystemColors::sysColor(SystemColors::ButtonFace)));
}

void Gdi::drawFocusRect(DeviceContext& dc, const QRect& rect)
{
    if (!dc.image() || rect.width() <= 0 || rect.height() <= 0)
        return;
    QImage& image = *dc.image();
    // Here right and bottom are the last pixels inside the rectangle, unlike the exclusive bounds
    // used for fills.
    const int left = rect.x();
    const int top = rect.y();
    const int right = rect.x() + rect.width() - 1;
    const int bottom = rect.y() + rect.height() - 1;
    auto invert = [&image](int x, int y) {
        // The dotted pattern is fixed to the surface, not to the rectangle.
        if ((x + y) % 2 != 0 || x < 0 || y < 0 || x >= image.width() || y >= image.height())
            return;
        QRgb& p = reinterpret_cast<QRgb*>(image.scanLine(y))[x];
        // Inverting the colour bits twice gives the old colour back, so drawing the same rectangle
        // a second time erases it.
        p = 0xFF000000u | (~p & 0xFFFFFFu);
    };
    for (int x = left; x <= right; ++x) {
        invert(x, top);
        // In a rectangle one pixel high, both edges are the same row; inverting it twice would
        // leave nothing to see. The test on right and left below does the same for one pixel wide.
        if (bottom != top)
            invert(x, bottom);
    }
    // The corners were inverted with the horizontal edges, so the columns start below the top row
    // and stop above the bottom one.
    for (int y = top + 1; y < bottom; ++y) {
        invert(left, y);
        if (right != left)
            invert(right, y);
    }
}

void Gdi::drawLine(DeviceContext& dc, const QPoint& from, const QPoint& to, std::uint32_t colorRef)
{
    if (!dc.image())
        return;
    const QRgb rgb = colorRefToRgb(colorRef);
    int x = from.x();
    int y = from.y();
    const int dx = std::abs(to.x() - x);
    const int dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1;
    const int sy = y < to.y() ? 1 : -1;
    // Bresenham's algorithm: error tracks the distance from the ideal line in whole numbers, and
    // both tests below use the same e2, so one step can move along both axes. From (0, 0) to (3,
    // 1), dx is 3, dy is -1 and error starts at 2; the pixels set are (0, 0), (1, 0) and (2, 1).
    int error = dx + dy;
    // The loop ends on reaching the end point without drawing it, as GDI's LineTo does, so a line
    // from a point to itself draws nothing.
    while (x != to.x() || y != to.y()) {
        setPixel(*dc.image(), x, y, rgb);
        const int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y += sy;
        }
    }
}

void Gdi::polyline(DeviceContext& dc, const QList<QPoint>& points, std::uint32_t colorRef)
{
    // Each segment leaves out its end point, which the next one draws as its start; the last point
    // of the list therefore stays undrawn unless another segment passes over it. Fewer than two
    // points draw nothing.
    for (qsizetype i = 1; i < points.size(); ++i)
        drawLine(dc, points[i - 1], points[i], colorRef);
}

void Gdi::bitBlt(DeviceContext& dc, int x, int y, int w, int h, const QImage& source, int sx, int sy)
{
    if (!dc.image() || source.isNull())
        return;
    QImage& image = *dc.image();
    // Holding its own reference also lets the source be the target image: the first scanLine()
    // call then detaches the target, and the rows are still read from the unchanged pixels.
    const QImage src = asRgb32(source);
    // Clip the block against both images once, then copy whole row spans.
    const int left = std::max({0, x, x - sx});
    // x - sx is the target column on which source column 0 falls. With x = 10, sx = -2 and a
    // source 20 wide, copying starts at column 12 and ends before 32, if w and the target reach
    // that far. Rows follow the same rule.
    const int right = std::min({x + w, image.width(), x - sx + src.width()});
    const int top = std::max({0, y, y - sy});
    const int bottom = std::min({y + h, image.height(), y - sy + src.height()});
    if (left >= right)
        return;
    for (int row = top; row < bottom; ++row) {
        const QRgb* from = reinterpret_cast<const QRgb*>(src.constScanLine(row - y + sy)) + (left - x + sx);
        QRgb* to = reinterpret_cast<QRgb*>(image.scanLine(row)) + left;
        for (int i = 0; i < right - left; ++i)
            to[i] = 0xFF000000u | from[i];
    }
}

QImage Gdi::stretch(const QImage& source, const QRect& sourceRect, const QSize& size)
{
    // The bitmap starts out black, and that is what a null source or an empty source rectangle
    // returns.
    QImage result = DeviceContext::createBitmap(size.width(), size.height());
    if (source.isNull() || size.isEmpty() || sourceRect.isEmpty())
        return result;
    const QImage src = asRgb32(source);
    const int sw = sourceRect.width();
    const int sh = sourceRect.height();
    const int dw = size.width();
    const int dh = size.height();
    // Gives the source pixels, last one exclusive, that one result pixel covers. Shrinking 5 to 2
    // gives 0 to 2 and 2 to 5, so no source pixel is dropped; enlarging 2 to 5 starts at 0, 0, 0,
    // 1, 1. The max() keeps at least one pixel in a span when enlarging, where both quotients can
    // be equal.
    auto sourceSpan = [](int d, int srcLength, int dstLength) {
        const int first = d * srcLength / dstLength;
        const int last = std::max(first + 1, (d + 1) * srcLength / dstLength);
        return std::pair{first, last};
    };
    for (int dy = 0; dy < dh; ++dy) {
        const auto [y0, y1] = sourceSpan(dy, sh, dh);
        for (int dx = 0; dx < dw; ++dx) {
            const auto [x0, x1] = sourceSpan(dx, sw, dw);
            // The covered pixels are combined with a bitwise AND, starting from white, so dark
            // lines survive shrinking: black and white give black. Positions outside the source
            // are left out, and a result pixel that covers nothing else stays white.
            QRgb combined = 0xFFFFFFFFu;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const int px = sourceRect.x() + x;
                    const int py = sourceRect.y() + y;
                    if (px >= 0 && py >= 0 && px < src.width() && py < src.height())
                        combined &= pixel(src, px, py);
                }
            setPixel(result, dx, dy, combined);
        }
    }
    return result;
}

void Gdi::transparentBlt(DeviceContext& dc, const QRect& targetRect, const QImage& source, const QRect& sourceRect,
                         std::uint32_t transparentColorRef)
{
    if (!dc.image() || targetRect.isEmpty())
        return;
    QImage& image = *dc.image();
    // At equal sizes the pixels are copied unchanged, and any part of sourceRect beyond the source
    // reads as 0, which is black; in the stretched case such parts come out white.
    const QImage stretched = targetRect.size() == sourceRect.size() ? asRgb32(source).copy(sourceRect)
                                                                    : stretch(source, sourceRect, targetRect.size());
    const int left = std::max(0, targetRect.x());
    const int right = std::min(image.width(), targetRect.x() + stretched.width());
    const int top = std::max(0, targetRect.y());
    const int bottom = std::min(image.height(), targetRect.y() + stretched.height());
    // A key with a non-zero high byte matches no pixel, as on Windows.
    const bool keyed = (transparentColorRef & 0xFF000000u) == 0;
    // Alpha is masked off on both sides, so only the colour decides. The comparison sees pixels
    // after stretching: one that combines the key colour with another may no longer match and is
    // then drawn.
    const QRgb key = colorRefToRgb(transparentColorRef) & 0xFFFFFFu;
    for (int y = top; y < bottom; ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(stretched.constScanLine(y - targetRect.y()));
        QRgb* to = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = left; x < right; ++x) {
            const QRgb p = from[x - targetRect.x()];
            if (!keyed || (p & 0xFFFFFFu) != key)
                to[x] = 0xFF000000u | p;
        }
    }
}

void Gdi::alphaBlend(DeviceContext& dc, const QRect& targetRect, const QImage& source, const QRect& sourceRect,
                     std::uint8_t constantAlpha)
{
    if (!dc.image() || targetRect.isEmpty() || sourceRect.isEmpty() || source.isNull())
        return;
    QImage& image = *dc.image();
    const QImage src = asRgb32(source);
    const int a = constantAlpha;
    // Adding 127 before dividing by 255 rounds to the nearest value: s = 200, d = 100 and a = 128
    // give 38427 / 255 = 150. An alpha of 0 returns d exactly and 255 returns s. The source's own
    // alpha channel plays no part.
    auto mix = [a](int s, int d) { return (s * a + d * (255 - a) + 127) / 255; };
    const int left = std::max(0, targetRect.x());
    const int right = std::min(image.width(), targetRect.x() + targetRect.width());
    const int top = std::max(0, targetRect.y());
    const int bottom = std::min(image.height(), targetRect.y() + targetRect.height());
    for (int ty = top; ty < bottom; ++ty) {
        // Picks the nearest source row at or before the scaled position, multiplying before
        // dividing so that the fraction is not lost: a height of 4 stretched to 8 reads rows 0, 0,
        // 1, 1, 2, 2, 3, 3. Target pixels that map outside the source keep their colour.
        const int sy = sourceRect.y() + (ty - targetRect.y()) * sourceRect.height() / targetRect.height();
        if (sy < 0 || sy >= src.height())
            continue;
        const QRgb* from = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
        QRgb* to = reinterpret_cast<QRgb*>(image.scanLine(ty));
        for (int tx = left; tx < right; ++tx) {
            const int sx = sourceRect.x() + (tx - targetRect.x()) * sourceRect.width() / targetRect.width();
            if (sx < 0 || sx >= src.width())
                continue;
            const QRgb s = from[sx];
            const QRgb d = to[tx];
            to[tx] = qRgb(mix(qRed(s), qRed(d)), mix(qGreen(s), qGreen(d)), mix(qBlue(s), qBlue(d)));
        }
    }
}

void Gdi::drawStateBitmap(DeviceContext& dc, const QImage& bitmap, const QPoint& pos, const QSize& size, bool disabled)
{
    if (!dc.image() || bitmap.isNull())
        return;
    if (!disabled) {
        bitBlt(dc, pos.x(), pos.y(), size.width(), size.height(), bitmap);
        return;
    }
    drawEmbossed(*dc.image(), embossMask(bitmap.copy(0, 0, size.width(), size.height()), size), pos);
}

void Gdi::drawStateIcon(DeviceContext& dc, const QImage& icon, const QPoint& pos, const QSize& size, bool disabled)
{
    if (!dc.image() || icon.isNull() || size.isEmpty())
        return;
    const QImage scaled =
        icon.size() == size ? icon : icon.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (disabled) {
        drawEmbossed(*dc.image(), embossMask(scaled, size), pos);
        return;
    }
    // QPainter blends by the icon's alpha channel; bitBlt() would make its transparent pixels
    // opaque.
    QPainter painter(dc.image());
    painter.drawImage(pos, scaled);
}

void Gdi::drawStatePrefixText(DeviceContext& dc, const QString& text, const QPoint& pos)
{
    if (!dc.image() || text.isEmpty())
        return;
    QPainter painter(dc.image());
    painter.setFont(dc.font());
    painter.setPen(dc.textColor());
    // The measured width counts each "&" as a character, although drawing turns it into an
    // underline. One line height is added to the width below, which leaves room for glyphs that
    // reach past their advance, since drawText() clips to the rectangle.
    const QSize extent = textExtent(dc, text);
    painter.drawText(QRect(pos, QSize(extent.width() + extent.height(), extent.height())),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic, text);
}

QSize Gdi::textExtent(const DeviceContext& dc, const QString& text)
{
    // Measuring against the image uses its resolution, so the size agrees with text later drawn on
    // it. The height is that of the font, not of the glyphs, so an empty text is 0 wide but a full
    // line high.
    const QFontMetrics metrics = dc.image() ? QFontMetrics(dc.font(), dc.image()) : QFontMetrics(dc.font());
    return {metrics.horizontalAdvance(text), metrics.height()};
}

QFont Gdi::realizeFont(const QFont& font)
{
    QFont realized(font);
    // A point is 1/72 inch, so at 96 dpi 8.25 points become 11 pixels, whatever the resolution of
    // the device drawn on. A font that already has a pixel size is returned as it is.
    if (font.pixelSize() <= 0 && font.pointSizeF() > 0)
        realized.setPixelSize(qRound(font.pointSizeF() * 96.0 / 72.0));
    return realized;
}

} // namespace korvale::platform::ui
