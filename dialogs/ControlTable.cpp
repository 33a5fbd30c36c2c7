#include "dialogs/ControlTable.h"

#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include "dialogs/HoverCommandHost.h"
#include "platform/ui/Picture.h"
#include "platform/ui/TwipsGeometry.h"
#include "platform/ui/UserControl.h"

namespace korvale::dialogs {

using platform::ui::TwipsGeometry;

namespace {

// Access keys are not part of the name a screen reader speaks.
QString spoken(const QString& caption)
{
    QString text = caption.trimmed();
    text.remove(QLatin1Char('&'));
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

} // namespace

QFont ControlTable::tahoma()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    return font;
}

QImage ControlTable::folderPicture()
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

platform::ui::PropertyBag ControlTable::buttonProperties(const QString& caption)
{
    platform::ui::PropertyBag bag = HoverCommandHost::commonProperties();
    bag.writeProperty(QStringLiteral("Font"), tahoma());
    bag.writeProperty(QStringLiteral("Caption"), caption);
    bag.writeProperty(QStringLiteral("TextSpacing"), 0);
    return bag;
}

void ControlTable::addFolderPicture(platform::ui::PropertyBag& bag)
{
    bag.writeProperty(QStringLiteral("Picture"), QVariant::fromValue(platform::ui::Picture::fromIcon(folderPicture())));
    bag.writeProperty(QStringLiteral("Margin"), 2);
    bag.writeProperty(QStringLiteral("AlignPictureH"), 3);
}

void ControlTable::makeWhite(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void ControlTable::create(QWidget* window, std::span<const Control> controls)
{
    for (const Control& control : controls) {
        QWidget* container = window;
        if (control.container)
            container = window->findChild<QWidget*>(QString::fromLatin1(control.container));
        const QString name = QString::fromLatin1(control.name);
        const QString caption = control.caption ? QString::fromLatin1(control.caption) : QString();
        const QRect place(control.left, control.top, control.width, control.height);
        QWidget* widget = nullptr;
        switch (control.kind) {
        case Kind::Frame: {
            auto* frame = new QGroupBox(caption, container);
            makeWhite(frame);
            widget = frame;
            break;
        }
        case Kind::Label:
        case Kind::CentredLabel: {
            auto* label = new QLabel(caption, container);
            label->setWordWrap(true);
            label->setAlignment(control.kind == Kind::CentredLabel ? Qt::AlignHCenter | Qt::AlignTop
                                                                   : Qt::AlignLeft | Qt::AlignTop);
            label->setAttribute(Qt::WA_TranslucentBackground);
            widget = label;
            break;
        }
        case Kind::CheckBox: {
            auto* box = new QCheckBox(caption, container);
            // A box that stands in a frame's caption hides the frame's line under it.
            makeWhite(box);
            widget = box;
            break;
        }
        case Kind::TextBox:
        case Kind::PasswordBox: {
            auto* box = new QLineEdit(container);
            if (control.kind == Kind::PasswordBox) {
                box->setEchoMode(QLineEdit::Password);
                box->setAttribute(Qt::WA_InputMethodEnabled, false);
            }
            widget = box;
            break;
        }
        case Kind::Button:
        case Kind::PictureButton: {
            platform::ui::PropertyBag bag = buttonProperties(caption);
            if (control.kind == Kind::PictureButton)
                addFolderPicture(bag);
            auto* button = HoverCommandHost::create(container, name, bag, place);
            if (button && !caption.isEmpty())
                button->setAccessibleName(spoken(caption));
            continue;
        }
        }
        widget->setObjectName(name);
        TwipsGeometry::place(widget, place);
        if (!caption.isEmpty())
            widget->setAccessibleName(spoken(caption));
    }
}

} // namespace korvale::dialogs
