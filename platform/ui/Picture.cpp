/*
 * Wraps images as bitmap or icon pictures and reports their extents in HIMETRIC. Each factory
 * converts to one pixel format, so pictures of the same type compare on equal terms.
 */
#include "platform/ui/Picture.h"

#include <QFileInfo>
#include <QImageReader>

#include "platform/ui/ScaleUnits.h"

namespace korvale::platform::ui {

// A null image forces the type to None. Converting a null image gives a null one, so the factories
// need no check of their own.
Picture::Picture(Type type, const QImage& image)
    : m_type(image.isNull() ? None : type),
      m_image(image)
{
}

Picture Picture::fromBitmap(const QImage& image)
{
    return Picture(Bitmap, image.convertToFormat(QImage::Format_RGB32));
}

Picture Picture::fromIcon(const QImage& image)
{
    return Picture(Icon, image.convertToFormat(QImage::Format_ARGB32));
}

Picture Picture::load(const QString& fileName)
{
    QImageReader reader(fileName);
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("ico") || suffix == QLatin1String("cur"))
        return fromIcon(image);
    return fromBitmap(image);
}

int Picture::width() const
{
    return m_type == None ? 0 : ScaleUnits::pixelsToHimetric(m_image.width());
}

int Picture::height() const
{
    return m_type == None ? 0 : ScaleUnits::pixelsToHimetric(m_image.height());
}

} // namespace korvale::platform::ui
