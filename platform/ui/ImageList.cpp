/*
 * Scales each incoming picture to the list's one size, clears the pixels of the mask colour and
 * stores the result as a pixmap under its key.
 */
#include "platform/ui/ImageList.h"

namespace korvale::platform::ui {

ImageList::ImageList(QSize imageSize, QRgb maskColor)
    : m_size(imageSize),
      m_maskColor(maskColor & 0xFFFFFF)
{
}

bool ImageList::add(const QString& key, const QImage& image)
{
    if (image.isNull())
        return false;
    // Fast scaling picks source pixels without blending them, so the mask colour survives exactly
    // for the comparison below.
    QImage picture =
        image.size() == m_size ? image : image.scaled(m_size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if ((line[x] & 0xFFFFFF) == m_maskColor)
                line[x] = 0;
    }
    m_pictures.insert(key, QPixmap::fromImage(picture));
    return true;
}

} // namespace korvale::platform::ui
