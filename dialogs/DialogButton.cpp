/*
 * Makes a push button by passing HoverCommandHost the properties WindowLook gives for the caption.
 */
#include "dialogs/DialogButton.h"

#include "dialogs/HoverCommandHost.h"
#include "dialogs/WindowLook.h"
#include "platform/ui/UserControl.h"

namespace korvale::dialogs {

platform::ui::UserControl* createDialogButton(QWidget* parent, const QString& name, const QString& caption,
                                              const QRect& twips)
{
    platform::ui::UserControl* button =
        HoverCommandHost::create(parent, name, WindowLook::buttonProperties(caption), twips);
    // A null result goes back to the caller, who must check for it.
    if (button)
        button->setAccessibleName(caption);
    return button;
}

} // namespace korvale::dialogs
