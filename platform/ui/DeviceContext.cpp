/*
 * Holds a pointer to a target image and the font, text colour and brush origin that drawing code
 * reads; each setter hands back the old value, so a caller can restore it afterwards.
 */
#include "platform/ui/DeviceContext.h"

#include <utility>

namespace korvale::platform::ui {

namespace {
// An inch is 0.0254 m, so 96 / 0.0254 = 3779.5, rounded up.
constexpr int dotsPerMeterAt96Dpi = 3780;
} // namespace

DeviceContext::DeviceContext(QImage* target)
    : m_image(target)
{
}

QImage DeviceContext::createBitmap(int width, int height)
{
    // A negative size counts as 0, which yields a null image.
    QImage image(qMax(width, 0), qMax(height, 0), QImage::Format_RGB32);
    // Text measured on the image must match the 96-dpi layout arithmetic.
    image.setDotsPerMeterX(dotsPerMeterAt96Dpi);
    image.setDotsPerMeterY(dotsPerMeterAt96Dpi);
    image.fill(Qt::black);
    return image;
}

int DeviceContext::width() const
{
    return m_image ? m_image->width() : 0;
}

int DeviceContext::height() const
{
    return m_image ? m_image->height() : 0;
}

QFont DeviceContext::selectFont(const QFont& font)
{
    return std::exchange(m_font, font);
}

QColor DeviceContext::setTextColor(const QColor& color)
{
    return std::exchange(m_textColor, color);
}

QPoint DeviceContext::setBrushOrigin(const QPoint& origin)
{
    return std::exchange(m_brushOrigin, origin);
}

} // namespace korvale::platform::ui
