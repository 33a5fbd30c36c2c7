/*
 * Supplies the fonts, palette changes, folder picture and button properties that the dialogs
 * share. The colour helpers work on a widget's own palette and build on one another: makeWhite
 * goes through setColour, greyWhenDisabled and setBackground. The property helpers fill a bag that
 * the caller then gives to a button.
 */
#include "dialogs/WindowLook.h"

#include <QColor>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QWidget>

#include "dialogs/HoverCommandHost.h"
#include "platform/ui/FontSetup.h"
#include "platform/ui/Picture.h"
#include "platform/ui/SystemColors.h"

namespace korvale::dialogs {

namespace {

// The application's style, with an asterisk for a password box's characters.
class AsteriskStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // The hint's result is a character code. All other hints go on to the underlying style.
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

QFont WindowLook::font(const char* family, double points, bool bold)
{
    QFont font(QString::fromLatin1(family));
    font.setPointSizeF(points);
    // Without bold the weight is left unset, so a widget given this font can still inherit its
    // parent's weight, unlike with tahoma().
    if (bold)
        font.setBold(true);
    return font;
}

QFont WindowLook::tahoma(double points, bool bold)
{
    QFont font = platform::ui::FontSetup::windowFont(points);
    // Set either way: a window's Tahoma is normal weight whatever its parent's is.
    font.setBold(bold);
    return font;
}

void WindowLook::setBackground(QWidget* widget, const QColor& colour)
{
    setColour(widget, QPalette::Window, colour);
    // A child widget does not paint its palette's Window colour by itself; without this the colour
    // would not show.
    widget->setAutoFillBackground(true);
}

void WindowLook::makeWhite(QWidget* widget, Boxes boxes)
{
    if (boxes == Boxes::White) {
        // This must come before greyWhenDisabled: setColour also changes the disabled colours, so
        // in the other order white would replace the grey.
        setColour(widget, QPalette::Base, Qt::white);
        greyWhenDisabled(widget);
    }
    setBackground(widget, Qt::white);
}

void WindowLook::greyWhenDisabled(QWidget* box)
{
    using platform::ui::SystemColors;
    // Only the disabled entries change, so the box keeps its present colours while it is enabled.
    QPalette palette = box->palette();
    palette.setColor(QPalette::Disabled, QPalette::Base,
                     SystemColors::toQColor(SystemColors::sysColor(SystemColors::ButtonFace)));
    palette.setColor(QPalette::Disabled, QPalette::Text,
                     SystemColors::toQColor(SystemColors::sysColor(SystemColors::GrayText)));
    box->setPalette(palette);
}

void WindowLook::maskWithAsterisks(QLineEdit* box)
{
    auto* style = new AsteriskStyle;
    // QWidget::setStyle does not take ownership. As a child of the box, the style is deleted along
    // with it.
    style->setParent(box);
    box->setStyle(style);
    // The password echo mode is what makes the box ask its style for the masking character.
    box->setEchoMode(QLineEdit::Password);
}

void WindowLook::setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    // Without a colour group, setColor covers the active, inactive and disabled states alike.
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
    // The tab spans y 3 to 5, so its lower edge falls on the folder body's upper edge at y 5.
    painter.drawRect(2, 3, 5, 2);
    return image;
}

platform::ui::PropertyBag WindowLook::buttonProperties(const QString& caption)
{
    platform::ui::PropertyBag bag = HoverCommandHost::commonProperties();
    bag.writeProperty(QStringLiteral("Font"), tahoma());
    bag.writeProperty(QStringLiteral("Caption"), caption);
    bag.writeProperty(QStringLiteral("TextSpacing"), 0);
    // A centred caption needs no margin beside the border: the longest ("Change Password") fits in one line.
    bag.writeProperty(QStringLiteral("Margin"), 0);
    return bag;
}

void WindowLook::addFolderPicture(platform::ui::PropertyBag& bag)
{
    bag.writeProperty(QStringLiteral("Picture"), QVariant::fromValue(platform::ui::Picture::fromIcon(folderPicture())));
    // Call this after buttonProperties, which writes a Margin of 0 that would otherwise come last.
    bag.writeProperty(QStringLiteral("Margin"), 2);
    bag.writeProperty(QStringLiteral("AlignPictureH"), 3);
}

} // namespace korvale::dialogs
