#include "platform/ui/DialogFocus.h"

#include <QEvent>
#include <QRadioButton>
#include <QWidget>

namespace korvale::platform::ui {

namespace {

// ShowToParent follows the window's Show event, so the window has loaded and set its controls'
// states by then; activation, later, gives the chosen control the real focus.
class FocusOnOpening final : public QObject {
public:
    explicit FocusOnOpening(QWidget* window)
        : QObject(window)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShowToParent && watched == parent())
            DialogFocus::focusFirstControl(static_cast<QWidget*>(watched));
        return false;
    }
};

} // namespace

QWidget* DialogFocus::firstControl(const QWidget* window)
{
    if (!window)
        return nullptr;
    for (QWidget* widget = window->nextInFocusChain(); widget && widget != window;
         widget = widget->nextInFocusChain()) {
        // Visible to the window: the window itself may not be shown yet.
        if (widget->window() == window && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled()
            && widget->isVisibleTo(window))
            return widget;
    }
    return nullptr;
}

void DialogFocus::focusFirstControl(QWidget* window)
{
    tabToCheckedOptions(window);
    if (QWidget* first = firstControl(window))
        first->setFocus(Qt::TabFocusReason);
}

void DialogFocus::tabToCheckedOptions(QWidget* window)
{
    // Qt gives the tab stop to the option that last had the focus, which a new opening has unchecked.
    for (QRadioButton* option : window->findChildren<QRadioButton*>()) {
        if (!option->autoExclusive() || option->window() != window)
            continue;
        bool groupHasChecked = false;
        for (const QRadioButton* sibling :
             option->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            groupHasChecked = groupHasChecked || (sibling->autoExclusive() && sibling->isChecked());
        const bool tabStop = option->isChecked() || !groupHasChecked;
        const int policy = tabStop ? option->focusPolicy() | Qt::TabFocus : option->focusPolicy() & ~Qt::TabFocus;
        option->setFocusPolicy(static_cast<Qt::FocusPolicy>(policy));
    }
}

void DialogFocus::install(QWidget* window)
{
    if (window)
        new FocusOnOpening(window);
}

} // namespace korvale::platform::ui
