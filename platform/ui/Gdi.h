#pragma once

#include <cstdint>

#include <QFont>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include "platform/ui/korvale_hosting_export.h"

namespace korvale::platform::ui {

class DeviceContext;

/// The GDI drawing operations the program's owner-drawn controls use, over images, giving the
/// pixels of their Windows namesakes. Rectangles are QRects whose exclusive right and bottom
/// edges are x + width and y + height, as a Windows RECT; colours are COLORREFs (0x00BBGGRR).
class KORVALE_HOSTING_EXPORT Gdi final {
public:
    Gdi() = delete;

    /// Edge kinds for drawEdge (the outer and inner line of a 3-D edge).
    enum Edge : unsigned {
        RaisedOuter = 0x1,
        SunkenOuter = 0x2,
        RaisedInner = 0x4,
        SunkenInner = 0x8,
        EdgeRaised = RaisedOuter | RaisedInner,
        EdgeSunken = SunkenOuter | SunkenInner,
    };
    /// Sides and options for drawEdge.
    enum EdgeFlag : unsigned {
        Left = 0x1,
        Top = 0x2,
        Right = 0x4,
        Bottom = 0x8,
        AllSides = Left | Top | Right | Bottom,
        Middle = 0x800,
    };

    /// Fills a rectangle with a solid colour (the low 24 bits of a COLORREF).
    static void fillRect(DeviceContext& dc, const QRect& rect, std::uint32_t colorRef);
    /// Fills a rectangle with a tiled image aligned to the context's brush origin (a pattern brush).
    static void fillRectPattern(DeviceContext& dc, const QRect& rect, const QImage& tile);
    /// DrawEdge: 3-D edges in the system colours; the outer line first, each side one pixel wide.
    static void drawEdge(DeviceContext& dc, const QRect& rect, unsigned edge, unsigned flags);
    /// DrawFocusRect: inverts every other pixel of the rectangle's one-pixel frame.
    static void drawFocusRect(DeviceContext& dc, const QRect& rect);
    /// A one-pixel line of a solid pen; the end point is not drawn (MoveToEx/LineTo).
    static void drawLine(DeviceContext& dc, const QPoint& from, const QPoint& to, std::uint32_t colorRef);
    /// Polyline of a solid one-pixel pen through the points.
    static void polyline(DeviceContext& dc, const QList<QPoint>& points, std::uint32_t colorRef);

    /// BitBlt SRCCOPY of a w x h block of `source` at (sx, sy) to (x, y).
    static void bitBlt(DeviceContext& dc, int x, int y, int w, int h, const QImage& source, int sx = 0, int sy = 0);
    /// StretchBlt in the default stretch mode: enlarging repeats pixels, shrinking ANDs the pixels
    /// it drops into the pixels it keeps.
    static QImage stretch(const QImage& source, const QRect& sourceRect, const QSize& size);
    /// TransparentBlt: stretches sourceRect to targetRect, leaving out pixels of the key colour.
    static void transparentBlt(DeviceContext& dc, const QRect& targetRect, const QImage& source,
                               const QRect& sourceRect, std::uint32_t transparentColorRef);
    /// AlphaBlend with a constant source alpha and no per-pixel alpha.
    static void alphaBlend(DeviceContext& dc, const QRect& targetRect, const QImage& source, const QRect& sourceRect,
                           std::uint8_t constantAlpha);

    /// DrawState for a bitmap: a copy, or when disabled the embossed form in the 3-D colours.
    static void drawStateBitmap(DeviceContext& dc, const QImage& bitmap, const QPoint& pos, const QSize& size,
                                bool disabled);
    /// DrawState for an icon: drawn over what is there, or embossed when disabled.
    static void drawStateIcon(DeviceContext& dc, const QImage& icon, const QPoint& pos, const QSize& size,
                              bool disabled);
    /// DrawState for prefix text: one line in the selected font and text colour, "&" underlining the
    /// next character and "&&" showing one "&".
    static void drawStatePrefixText(DeviceContext& dc, const QString& text, const QPoint& pos);

    /// GetTextExtentPoint32: advance width and cell height of the raw text in the selected font.
    static QSize textExtent(const DeviceContext& dc, const QString& text);
    /// The font a device context realises for a logical font: point sizes become whole pixels at
    /// 96 dpi, the rest (face, weight, italic, underline, strike-through) is kept.
    static QFont realizeFont(const QFont& font);
};

} // namespace korvale::platform::ui
