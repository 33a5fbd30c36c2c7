/*
 * Paints the program's icon with QPainter at whatever size is asked for, and bundles the 16 and 32
 * pixel renderings into one QIcon.
 */
#include "dialogs/ProgramIcon.h"

#include <QPainter>
#include <QPixmap>

namespace korvale::dialogs {

QIcon ProgramIcon::icon()
{
    QIcon icon;
    for (const int size : {16, 32})
        icon.addPixmap(QPixmap::fromImage(image(size)));
    return icon;
}

QImage ProgramIcon::image(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it must be cleared before painting; the area
    // outside the rounded square stays transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 32-pixel grid, scaled to the size asked for, in the banner's blue.
    painter.scale(size / 32.0, size / 32.0);
    painter.setBrush(QColor(0x41, 0x69, 0xE1));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(QPointF(10, 7), QPointF(10, 25));
    painter.drawLine(QPointF(22, 7), QPointF(12, 16));
    painter.drawLine(QPointF(13, 15), QPointF(23, 25));
    return image;
}

} // namespace korvale::dialogs
