#include "platform/ui/ModalBlock.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace korvale::platform::ui {

bool ModalBlock::blocks(const QWidget* control)
{
    // A window not shown yet, such as a pop-up menu, belongs to the window it would open over.
    const QWidget* top = control ? control->window() : nullptr;
    while (top && !top->windowHandle())
        top = top->parentWidget() ? top->parentWidget()->window() : nullptr;
    const QWindow* own = top ? top->windowHandle() : nullptr;
    const QWindow* modal = QGuiApplication::modalWindow();
    if (!own || !modal || modal == own || modal->isAncestorOf(own, QWindow::IncludeTransients))
        return false;
    // A window-modal dialog blocks only the windows it stands over; an application-modal one all.
    return modal->modality() == Qt::ApplicationModal || own->isAncestorOf(modal, QWindow::IncludeTransients);
}

} // namespace korvale::platform::ui
