#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>

#include "platform/ui/korvale_hosting_export.h"

namespace korvale::platform::ui {

/// A drawing context over an image, with the state a Windows device context carries between
/// calls: the selected font, the text colour and the brush origin. Text is drawn glyphs only (the
/// transparent background mode).
class KORVALE_HOSTING_EXPORT DeviceContext final {
public:
    /// A context that draws into `target` (not owned; may be null for a context without surface).
    explicit DeviceContext(QImage* target = nullptr);

    /// A 32-bit image of the given size at 96 dpi, as a compatible bitmap.
    static QImage createBitmap(int width, int height);

    /// The image drawn into, or null.
    QImage* image() const { return m_image; }
    /// Width of the image, 0 without one.
    int width() const;
    /// Height of the image, 0 without one.
    int height() const;

    /// The selected font.
    const QFont& font() const { return m_font; }
    /// Selects a font and returns the previous one, to be selected back.
    QFont selectFont(const QFont& font);

    /// The colour text is drawn in.
    const QColor& textColor() const { return m_textColor; }
    /// Sets the text colour and returns the previous one.
    QColor setTextColor(const QColor& color);

    /// The point a pattern brush's top-left corner is aligned to.
    QPoint brushOrigin() const { return m_brushOrigin; }
    /// Sets the brush origin and returns the previous one.
    QPoint setBrushOrigin(const QPoint& origin);

private:
    QImage* m_image = nullptr;
    QFont m_font;
    QColor m_textColor = Qt::black;
    QPoint m_brushOrigin;
};

} // namespace korvale::platform::ui
