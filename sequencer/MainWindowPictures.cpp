#include "sequencer/MainWindowPictures.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "sequencer/pictures/handpointer.xpm"

namespace korvale::sequencer {

namespace {

const QColor kBannerBlue(0x41, 0x69, 0xE1); // 0x00E16941 as the window definition gives it
constexpr int kHiddenPixels = 8;            // the logo reaches 120 twips beyond the banner's edge

QFont tahoma(double points, bool bold, bool italic = false)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// The maker's mark: a disc with a "B" cut out of it, in the given colours.
void drawMark(QPainter& painter, const QRectF& box, const QColor& disc, const QColor& letter)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(disc);
    painter.drawEllipse(box);
    QFont font = tahoma(1, true);
    font.setPixelSize(static_cast<int>(box.height() * 0.68));
    painter.setFont(font);
    painter.setPen(letter);
    painter.drawText(box, Qt::AlignCenter, QStringLiteral("B"));
}

} // namespace

QImage MainWindowPictures::runTests()
{
    QImage image(56, 56, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x1E, 0x6E, 0x1E), 2));
    painter.setBrush(QColor(0x2E, 0xA8, 0x3A));
    painter.drawEllipse(QRectF(4, 4, 48, 48));
    QPainterPath arrow;
    arrow.moveTo(22, 15);
    arrow.lineTo(41, 28);
    arrow.lineTo(22, 41);
    arrow.closeSubpath();
    painter.setPen(Qt::NoPen);
    // Not pure white: the button would draw the arrow transparent.
    painter.setBrush(QColor(0xFE, 0xFE, 0xFE));
    painter.drawPath(arrow);
    return image;
}

QPixmap MainWindowPictures::banner(int height)
{
    const int width = 5 * height;
    QPixmap pixmap(width, height);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    // Lighter on the left, the banner's own blue at the right edge, so the bitmap ends unseen.
    QLinearGradient ground(0, 0, width, 0);
    ground.setColorAt(0, kBannerBlue.lighter(135));
    ground.setColorAt(1, kBannerBlue);
    painter.fillRect(pixmap.rect(), ground);

    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < 4; ++i) {
        // Each line fades out before the right edge, where the banner's plain blue takes over.
        QLinearGradient fade(0, 0, width, 0);
        fade.setColorAt(0, QColor(255, 255, 255, 70 - 14 * i));
        fade.setColorAt(0.6, QColor(255, 255, 255, 70 - 14 * i));
        fade.setColorAt(1, QColor(255, 255, 255, 0));
        painter.setPen(QPen(QBrush(fade), 2.0 + i));
        QPainterPath sweep;
        sweep.moveTo(-10, height * (0.95 - 0.12 * i));
        sweep.cubicTo(width * 0.30, height * (0.20 + 0.05 * i), width * 0.65, height * (1.10 - 0.10 * i), width + 10,
                      height * (0.35 + 0.08 * i));
        painter.drawPath(sweep);
    }

    painter.setPen(Qt::white);
    QFont title = tahoma(1, true, true);
    title.setPixelSize(height * 4 / 9);
    painter.setFont(title);
    painter.drawText(QRect(height / 4, 0, width, height), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Korvale"));
    return pixmap;
}

QPixmap MainWindowPictures::makerLogo(int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const qreal mark = height * 0.42;
    drawMark(painter, QRectF(0, (height - mark) / 2, mark, mark), Qt::white, kBannerBlue);
    // The name fits left of the part that lies beyond the banner's edge, whatever font stands in for Tahoma.
    const int room = width - static_cast<int>(mark) - 5 - kHiddenPixels;
    QFont name = tahoma(1, true);
    name.setPixelSize(static_cast<int>(height * 0.22));
    while (name.pixelSize() > 6 && QFontMetrics(name).horizontalAdvance(QStringLiteral("Brenmark")) > room)
        name.setPixelSize(name.pixelSize() - 1);
    painter.setFont(name);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(mark + 5, 0, width - mark - 5, height), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Brenmark"));
    return pixmap;
}

QImage MainWindowPictures::makerIcon()
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawMark(painter, QRectF(1, 1, 30, 30), kBannerBlue, Qt::white);
    return image;
}

QCursor MainWindowPictures::handPointer()
{
    // The tip of the index finger is the hot spot.
    return QCursor(QPixmap(handpointer_xpm), 5, 0);
}

} // namespace korvale::sequencer
