#include "dialogs/DialogButton.h"

#include <QFont>

#include "dialogs/HoverCommandHost.h"
#include "platform/ui/PropertyBag.h"
#include "platform/ui/UserControl.h"

namespace korvale::dialogs {

platform::ui::UserControl* createDialogButton(QWidget* parent, const QString& name, const QString& caption,
                                              const QRect& twips)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    platform::ui::PropertyBag bag = HoverCommandHost::commonProperties();
    bag.writeProperty(QStringLiteral("Caption"), caption);
    bag.writeProperty(QStringLiteral("TextSpacing"), 0);
    bag.writeProperty(QStringLiteral("Font"), font);
    platform::ui::UserControl* button = HoverCommandHost::create(parent, name, std::move(bag), twips);
    if (button)
        button->setAccessibleName(caption);
    return button;
}

} // namespace korvale::dialogs
