// The hover button's input: the pointer state machine, keys, focus, option groups and dropping.

#include <QMetaObject>
#include <QVariant>

#include "hoverbutton/HoverCommand.h"
#include "hoverbutton/HoverCommandPrivate.h"
#include "platform/ui/ScaleUnits.h"

namespace korvale::hoverbutton {

using platform::ui::ScaleUnits;
using platform::ui::UserControl;

// onMouseLeave tests this flag, so until Subclass has run, a leave neither resets the look nor
// emits MouseLeave.
void HoverCommandPrivate::Subclass()
{
    // Qt delivers the mouse leaving directly; the subclass only decides that the control heeds it.
    m_Subclassed = true;
}

void HoverCommandPrivate::Unsubclass()
{
    m_Subclassed = false;
}

void HoverCommandPrivate::TrackMouseLeave()
{
    q->trackMouseLeave();
}

// The zone runs from the arrow's left edge to the right side of the control, and without a menu
// there is none. At width 100 and DropArrowWidth 15, x = 85 is inside and x = 84.9 is not.
bool HoverCommandPrivate::InDropZone(float x) const
{
    return m_DropMenu && x >= static_cast<float>(q->width() - m_DropMenu->DropArrowWidth);
}

void HoverCommand::onMouseDown(short button, short shift, float x, float y)
{
    releaseCapture();
    d->m_MouseState = hcdown;
    // Painted before the signal goes out, so the pressed look is on screen while a handler runs.
    onPaint();
    // While this is set, onMouseLeave only notes a leave in m_LeftDuringEvent. Otherwise the state
    // assigned after the signal would overwrite the leave, and the button would stay pressed with
    // the pointer gone.
    d->m_RaisingMouseEvent = true;
    if (d->InDropZone(x))
        emit DropMenuMouseDown(button, shift, x, y);
    else
        emit MouseDown(button, shift, x, y);
    d->m_RaisingMouseEvent = false;
    d->m_MouseState = d->m_LeftDuringEvent ? hcNormal : hcdown;
    d->m_LeftDuringEvent = false;
    onPaint();
}

void HoverCommand::onMouseMove(short button, short shift, float x, float y)
{
    d->TrackMouseLeave();
    if (button == 0 && d->m_MouseState != hcHover) {
        d->m_MouseState = hcHover;
        onPaint();
    } else if (button != 0 && d->m_MouseState != hcdown) {
        d->m_MouseState = hcdown;
        onPaint();
    }
    d->m_RaisingMouseEvent = true;
    if (d->InDropZone(x))
        emit DropMenuMouseMove(button, shift, x, y);
    else
        emit MouseMove(button, shift, x, y);
    d->m_RaisingMouseEvent = false;
    // Worked out anew from button, since other events may have changed the state while the handler
    // ran. A leave noted meanwhile takes precedence.
    d->m_MouseState = d->m_LeftDuringEvent ? hcNormal : (button != 0 ? hcdown : hcHover);
    d->m_LeftDuringEvent = false;
    onPaint();
}

void HoverCommand::onMouseUp(short button, short shift, float x, float y)
{
    // The value changes before MouseUp and Click go out, so their handlers already read the new
    // one. A checkbox toggles, while an option is only turned on here and turns the others off.
    if (d->m_Style == hcCheckbox) {
        d->m_Value = !d->m_Value;
    } else if (d->m_Style == hcOption) {
        d->m_Value = true;
        d->ClearOtherOptions();
    }
    d->m_RaisingMouseEvent = true;
    if (d->InDropZone(x))
        emit DropMenuMouseUp(button, shift, x, y);
    else
        emit MouseUp(button, shift, x, y);
    d->m_RaisingMouseEvent = false;
    d->m_MouseState = d->m_LeftDuringEvent ? hcNormal : hcHover;
    d->m_LeftDuringEvent = false;
    onPaint();
    // Click follows the final paint and lies outside the m_RaisingMouseEvent span, so a leave
    // during its handler takes effect at once. The zone is tested again because the MouseUp
    // handler may have changed the width or the menu.
    if (button == 1) {
        if (d->InDropZone(x))
            emit DropMenuClick();
        else
            emit Click();
    }
}

void HoverCommand::onMouseLeave()
{
    // Without the subclass (in a designer) the window ignores the notification.
    if (!d->m_Subclassed)
        return;
    if (d->m_RaisingMouseEvent) {
        d->m_LeftDuringEvent = true;
        return;
    }
    d->m_MouseState = hcNormal;
    onPaint();
    emit MouseLeave();
}

void HoverCommand::onKeyDown(short keyCode, short shift)
{
    emit KeyDown(keyCode, shift);
}

void HoverCommand::onKeyPress(short keyAscii)
{
    emit KeyPress(keyAscii);
}

void HoverCommand::onKeyUp(short keyCode, short shift)
{
    emit KeyUp(keyCode, shift);
}

// An access key raises Click alone; Value and the pointer state stay as they are.
void HoverCommand::onAccessKeyPress(short /*keyAscii*/)
{
    emit Click();
}

void HoverCommand::onEnterFocus()
{
    d->FocusChanged(true);
}

void HoverCommand::onExitFocus()
{
    d->FocusChanged(false);
}

void HoverCommandPrivate::FocusChanged(bool hasFocus)
{
    // m_HasFocus is about this button, m_ButtonActive about whether some command or hover button
    // of the form has the focus. Both are set before onPaint so that the frame is drawn with the
    // new values.
    m_HasFocus = hasFocus;
    m_ButtonActive = ButtonHasFocus();
    q->onPaint();
    // Every button of the form, this one included, so the default button shows or drops its look.
    for (UserControl* control : q->formControls()) {
        const QString type = UserControl::typeName(control).toLower();
        if (type != QLatin1String("commandbutton") && type != QLatin1String("hovercommand"))
            continue;
        // Called by name because the buttons can be of different classes. invokeMethod returns
        // false when a control has no such method, and that ends the loop.
        if (!QMetaObject::invokeMethod(control, "Refresh"))
            break;
    }
}

bool HoverCommandPrivate::ButtonHasFocus() const
{
    // A window's focusWidget is the child that has the focus or would get it on activation, so the
    // answer does not depend on the window being active.
    const QWidget* form = q->parentForm();
    const QWidget* active = form ? form->focusWidget() : nullptr;
    if (!active)
        return false;
    for (UserControl* control : q->formControls()) {
        const QString type = UserControl::typeName(control).toLower();
        if ((type == QLatin1String("commandbutton") || type == QLatin1String("hovercommand")) && control == active)
            return true;
    }
    return false;
}

void HoverCommandPrivate::ClearOtherOptions()
{
    const QString ownType = q->baseName();
    for (UserControl* control : q->formControls()) {
        // The group is made of the controls of this type on the whole form. Skipping this control
        // keeps the value that onMouseUp has just set.
        if (UserControl::typeName(control) != ownType || q->IsSameControl(control))
            continue;
        if (control->property("Style").toInt() == HoverCommand::hcOption)
            control->setProperty("Value", false);
    }
}

void HoverCommand::onOleDragOver(const QMimeData* mimeData, std::int32_t effect, short button, short shift, float x,
                                 float y, short state)
{
    // Pixels become twips only when the container measures in twips: at 96 dpi, 10 pixels are 150
    // twips. For other units the pixel values pass through unchanged.
    if (ambientScaleUnits().toLower() == QLatin1String("twip")) {
        x = static_cast<float>(ScaleUnits::pixelsToTwips(x));
        y = static_cast<float>(ScaleUnits::pixelsToTwips(y));
    }
    emit OLEDragOver(mimeData, effect, button, shift, x, y, state);
}

void HoverCommand::onOleDragDrop(const QMimeData* mimeData, std::int32_t effect, short button, short shift, float x,
                                 float y)
{
    if (ambientScaleUnits().toLower() == QLatin1String("twip")) {
        x = static_cast<float>(ScaleUnits::pixelsToTwips(x));
        y = static_cast<float>(ScaleUnits::pixelsToTwips(y));
    }
    emit OLEDragDrop(mimeData, effect, button, shift, x, y);
}

} // namespace korvale::hoverbutton
