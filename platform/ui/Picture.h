#pragma once

#include <QImage>
#include <QMetaType>
#include <QString>

#include "platform/ui/korvale_hosting_export.h"

namespace korvale::platform::ui {

/// A picture object (StdPicture): none, a bitmap or an icon, with its extent in HIMETRIC as
/// pictures report it. Copies share the image.
class KORVALE_HOSTING_EXPORT Picture final {
public:
    /// Picture types with their automation values.
    enum Type : int { None = 0, Bitmap = 1, Metafile = 2, Icon = 3 };

    /// No picture.
    Picture() = default;
    /// A bitmap picture of an image (opaque: any alpha channel is dropped).
    static Picture fromBitmap(const QImage& image);
    /// An icon picture of an image (its alpha channel is kept).
    static Picture fromIcon(const QImage& image);
    /// LoadPicture: an .ico or .cur file becomes an icon, any other image file a bitmap; no
    /// picture when the file cannot be read.
    static Picture load(const QString& fileName);

    /// The picture type.
    Type type() const { return m_type; }
    /// True for no picture.
    bool isNone() const { return m_type == None; }
    /// The picture's pixels.
    const QImage& image() const { return m_image; }
    /// Width in HIMETRIC units.
    int width() const;
    /// Height in HIMETRIC units.
    int height() const;

    friend bool operator==(const Picture& a, const Picture& b)
    {
        return a.m_type == b.m_type && a.m_image == b.m_image;
    }
    friend bool operator!=(const Picture& a, const Picture& b) { return !(a == b); }

private:
    Picture(Type type, const QImage& image);

    Type m_type = None;
    QImage m_image;
};

} // namespace korvale::platform::ui

Q_DECLARE_METATYPE(korvale::platform::ui::Picture)
