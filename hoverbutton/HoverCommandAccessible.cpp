/*
 * Answers a screen reader's queries about a hover button by reading the live button at each call,
 * so nothing here needs updating when a property changes. The style decides the role, whether a
 * checked state is reported, and whether the action is called press or toggle. Requests flow the
 * other way through doAction, which queues the click on the button's event loop and changes its
 * private state directly; whatever it doesn't handle goes to QAccessibleWidget.
 */
#include "hoverbutton/HoverCommandAccessible.h"

#include "hoverbutton/HoverCommand.h"
#include "hoverbutton/HoverCommandPrivate.h"
#include "platform/ui/ModalBlock.h"

namespace korvale::hoverbutton {

namespace {

// "&Save && Close" reads "Save & Close".
QString withoutAccessKeyMarker(const QString& caption)
{
    QString text;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // Skips the marker and keeps the character after it, even another "&": "R&&D" gives "R&D",
        // "&Open" gives "Open". A lone "&" at the end has no successor and is dropped.
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        else if (caption[i] == QLatin1Char('&'))
            continue;
        text += caption[i];
    }
    return text;
}

} // namespace

HoverCommandAccessible::HoverCommandAccessible(HoverCommand* button)
    : QAccessibleWidget(button, QAccessible::Button)
{
}

HoverCommand* HoverCommandAccessible::button() const
{
    // The cast holds because the constructor accepts only a HoverCommand.
    return static_cast<HoverCommand*>(widget());
}

QAccessible::Role HoverCommandAccessible::role() const
{
    switch (button()->Style()) {
    case HoverCommand::hcCheckbox:
        return QAccessible::CheckBox;
    case HoverCommand::hcOption:
        return QAccessible::RadioButton;
    case HoverCommand::hcButton:
        break;
    }
    // Also the answer for a stored style outside the enumeration.
    return QAccessible::Button;
}

QString HoverCommandAccessible::text(QAccessible::Text t) const
{
    if (t != QAccessible::Name)
        return QAccessibleWidget::text(t);
    HoverCommand* b = button();
    // An explicitly set accessible name wins over the caption; the tool tip serves buttons without
    // caption text, such as picture-only ones.
    if (!b->accessibleName().isEmpty())
        return b->accessibleName();
    const QString caption = withoutAccessKeyMarker(b->Caption());
    return caption.isEmpty() ? b->toolTip() : caption;
}

QAccessible::State HoverCommandAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    HoverCommand* b = button();
    if (b->Style() != HoverCommand::hcButton) {
        s.checkable = true;
        s.checked = b->Value();
    }
    // Both flags count: isEnabled() is also false when a parent widget is disabled.
    s.disabled = !b->Enabled() || !b->isEnabled();
    s.focused = b->hasFocus();
    // The default button is announced while it shows its default look (no other button is active).
    s.defaultButton = b->isDefault() && !HoverCommandPrivate::get(b)->m_ButtonActive;
    return s;
}

QStringList HoverCommandAccessible::actionNames() const
{
    QStringList names;
    if (button()->Enabled())
        names << (button()->Style() == HoverCommand::hcButton ? pressAction() : toggleAction());
    names << setFocusAction();
    return names;
}

void HoverCommandAccessible::doAction(const QString& actionName)
{
    HoverCommand* b = button();
    // Either action name is accepted whatever the style. The button is the context object of the
    // queued call, so Qt drops the call if the button is destroyed first.
    if ((actionName == pressAction() || actionName == toggleAction()) && b->Enabled() && b->isEnabled()) {
        // Run after the caller has its answer: a button that opens a modal window would otherwise
        // keep the screen reader waiting until that window closes.
        QMetaObject::invokeMethod(
            b,
            [b] {
                // The same change and Click as a left click that ends over the button.
                if (!b->Enabled() || !b->isEnabled() || platform::ui::ModalBlock::blocks(b))
                    return;
                if (HoverCommandPrivate::get(b)->m_Style == HoverCommand::hcCheckbox) {
                    HoverCommandPrivate::get(b)->m_Value = !HoverCommandPrivate::get(b)->m_Value;
                } else if (HoverCommandPrivate::get(b)->m_Style == HoverCommand::hcOption) {
                    // An option button is only ever switched on here; pressing it again leaves it
                    // checked.
                    HoverCommandPrivate::get(b)->m_Value = true;
                    HoverCommandPrivate::get(b)->ClearOtherOptions();
                }
                // Comes after the value change and before Click, so handlers already read the new
                // Value.
                b->Refresh();
                emit b->Click();
            },
            Qt::QueuedConnection);
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

QStringList HoverCommandAccessible::keyBindingsForAction(const QString& actionName) const
{
    if (actionName == pressAction() || actionName == toggleAction())
        return {QStringLiteral("Space")};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

} // namespace korvale::hoverbutton
