#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace korvale::platform::ui {

/// An image list: pictures of one size stored under keys, the mask colour drawn transparent.
class ImageList final {
public:
    /// An empty list of imageSize pictures whose pixels of maskColor (0xRRGGBB) are transparent.
    ImageList(QSize imageSize, QRgb maskColor);

    /// Adds (or replaces) the picture under key, scaled to the list's size; false for a null image.
    bool add(const QString& key, const QImage& image);
    /// True when a picture is stored under key.
    bool contains(const QString& key) const { return m_pictures.contains(key); }
    /// The picture under key (transparent where the mask colour was); a null pixmap when missing.
    QPixmap picture(const QString& key) const { return m_pictures.value(key); }
    /// The size of every picture.
    QSize imageSize() const { return m_size; }
    /// The mask colour.
    QRgb maskColor() const { return m_maskColor; }

private:
    QSize m_size;
    QRgb m_maskColor;
    QHash<QString, QPixmap> m_pictures;
};

} // namespace korvale::platform::ui
