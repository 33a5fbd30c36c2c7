/*
 * A text label that acts as a button: a left press arms it, and a left release inside its
 * rectangle emits Click(). Other buttons go to QLabel.
 */
#include "sequencer/CommandLabel.h"

#include <QMouseEvent>

CommandLabel::CommandLabel(const QString& caption, QWidget* parent)
    : QLabel(caption, parent)
{
}

void CommandLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    event->accept();
}

void CommandLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    // A press dragged off the label and released elsewhere is no click.
    const bool click = m_pressed && rect().contains(event->position().toPoint());
    // Disarmed before Click() is emitted, so slots find the label ready for a new press.
    m_pressed = false;
    event->accept();
    if (click)
        Q_EMIT Click();
}
