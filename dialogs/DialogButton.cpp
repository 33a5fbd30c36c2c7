#include "dialogs/DialogButton.h"

#include <QFont>

#include "platform/ui/ControlFactory.h"
#include "platform/ui/PropertyBag.h"
#include "platform/ui/ScaleUnits.h"
#include "platform/ui/TwipsGeometry.h"
#include "platform/ui/UserControl.h"

namespace korvale::dialogs {

platform::ui::UserControl* createDialogButton(QWidget* parent, const QString& name, const QString& caption,
                                              const QRect& twips)
{
    using platform::ui::ScaleUnits;
    using platform::ui::TwipsGeometry;
    platform::ui::UserControl* button =
        platform::ui::ControlFactory::createControl(QStringLiteral("Lumbra.HoverCommand"), parent);
    if (!button)
        return nullptr;
    button->setObjectName(name);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    constexpr int hcsThickBorder = 2;
    constexpr int hcaCentre = 3;
    const auto extent = [](int length) { return ScaleUnits::pixelsToHimetric(TwipsGeometry::toPixels(length)); };
    platform::ui::PropertyBag bag{
        {QStringLiteral("Caption"), caption},
        {QStringLiteral("BorderStyle"), hcsThickBorder},
        {QStringLiteral("BorderPopup"), false},
        {QStringLiteral("AlignTextH"), hcaCentre},
        {QStringLiteral("TextSpacing"), 0},
        {QStringLiteral("BackColour"), 0xFFFFFFu},
        {QStringLiteral("HighlightTextColour"), 0u},
        {QStringLiteral("Font"), font},
        {QStringLiteral("XPThemed"), true},
        {QStringLiteral("_ExtentX"), extent(twips.width())},
        {QStringLiteral("_ExtentY"), extent(twips.height())},
    };
    button->load(bag);
    TwipsGeometry::place(button, twips);
    button->setAccessibleName(caption);
    return button;
}

} // namespace korvale::dialogs
