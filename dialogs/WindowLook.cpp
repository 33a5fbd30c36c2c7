#include "dialogs/WindowLook.h"

#include <QColor>
#include <QPainter>
#include <QWidget>

#include "dialogs/HoverCommandHost.h"
#include "platform/ui/Picture.h"

namespace korvale::dialogs {

QFont WindowLook::font(const char* family, double points, bool bold)
{
    QFont font(QString::fromLatin1(family));
    font.setPointSizeF(points);
    if (bold)
        font.setBold(true);
    return font;
}

QFont WindowLook::tahoma(double points, bool bold)
{
    QFont font = WindowLook::font("Tahoma", points);
    // Set either way: a window's Tahoma is normal weight whatever its parent's is.
    font.setBold(bold);
    return font;
}

void WindowLook::setBackground(QWidget* widget, const QColor& colour)
{
    setColour(widget, QPalette::Window, colour);
    widget->setAutoFillBackground(true);
}

void WindowLook::makeWhite(QWidget* widget, Boxes boxes)
{
    if (boxes == Boxes::White)
        setColour(widget, QPalette::Base, Qt::white);
    setBackground(widget, Qt::white);
}

void WindowLook::setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

QImage WindowLook::folderPicture()
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QPen(QColor(0x80, 0x60, 0x10), 1));
    painter.setBrush(QColor(0xF0, 0xC8, 0x50));
    painter.drawRect(2, 5, 12, 8);
    painter.drawRect(2, 3, 5, 2);
    return image;
}

platform::ui::PropertyBag WindowLook::buttonProperties(const QString& caption)
{
    platform::ui::PropertyBag bag = HoverCommandHost::commonProperties();
    bag.writeProperty(QStringLiteral("Font"), tahoma());
    bag.writeProperty(QStringLiteral("Caption"), caption);
    bag.writeProperty(QStringLiteral("TextSpacing"), 0);
    return bag;
}

void WindowLook::addFolderPicture(platform::ui::PropertyBag& bag)
{
    bag.writeProperty(QStringLiteral("Picture"), QVariant::fromValue(platform::ui::Picture::fromIcon(folderPicture())));
    bag.writeProperty(QStringLiteral("Margin"), 2);
    bag.writeProperty(QStringLiteral("AlignPictureH"), 3);
}

} // namespace korvale::dialogs
