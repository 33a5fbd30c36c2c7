#include "dialogs/CommandLabel.h"

#include <mutex>

#include <QAccessibleWidget>
#include <QMouseEvent>

namespace {

// A command label reads as a link that assistive technology can press, as a click runs it.
class CommandLabelAccessible final : public QAccessibleWidget {
public:
    explicit CommandLabelAccessible(CommandLabel* label)
        : QAccessibleWidget(label, QAccessible::Link)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const CommandLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction() && widget()->isEnabled())
            Q_EMIT static_cast<CommandLabel*>(widget())->Click();
        else
            QAccessibleWidget::doAction(actionName);
    }
};

QAccessibleInterface* commandLabelFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("CommandLabel"))
        if (auto* label = qobject_cast<CommandLabel*>(object))
            return new CommandLabelAccessible(label);
    return nullptr;
}

} // namespace

CommandLabel::CommandLabel(const QString& caption, QWidget* parent)
    : QLabel(caption, parent)
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(commandLabelFactory); });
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
    m_pressed = false;
    event->accept();
    if (click)
        Q_EMIT Click();
}
