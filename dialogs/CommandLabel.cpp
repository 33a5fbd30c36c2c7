#include "dialogs/CommandLabel.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "dialogs/FocusFrame.h"
#include "platform/ui/AccessibleFactory.h"
#include "platform/ui/ModalBlock.h"

namespace korvale::dialogs {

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
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Its words belong to the link before it, which a screen reader reads whole.
        if (static_cast<const CommandLabel*>(widget())->continuesCaption())
            state.invisible = true;
        return state;
    }
    // A link reads as its name: the pictures a banner holds are no parts of it.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString& actionName) override
    {
        if (actionName != pressAction() || !widget()->isEnabled()) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        // The caller's request is answered first: a command that opens a modal window would
        // otherwise keep the screen reader waiting until that window closes.
        auto* label = static_cast<CommandLabel*>(widget());
        QMetaObject::invokeMethod(
            label,
            [label] {
                if (label->isEnabled() && !platform::ui::ModalBlock::blocks(label))
                    Q_EMIT label->Click();
            },
            Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString& actionName) const override
    {
        if (actionName == pressAction())
            return {QStringLiteral("Enter"), QStringLiteral("Space")};
        return QAccessibleWidget::keyBindingsForAction(actionName);
    }
};

} // namespace

CommandLabel::CommandLabel(const QString& caption, QWidget* parent)
    : QLabel(caption, parent)
{
    setFocusPolicy(Qt::StrongFocus);
    platform::ui::installAccessibleFactory<CommandLabel, CommandLabelAccessible>();
}

CommandLabel::~CommandLabel()
{
    delete m_ring.data();
}

bool CommandLabel::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Enter runs the focused command, not the window's default button.
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            key->accept();
            return true;
        }
    }
    return QLabel::event(event);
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

void CommandLabel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        if (!event->isAutoRepeat())
            Q_EMIT Click();
        return;
    case Qt::Key_Space:
        // As a button does: the command runs when Space is let go.
        event->accept();
        if (!event->isAutoRepeat())
            m_spacePressed = true;
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

void CommandLabel::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        event->accept();
        const bool click = m_spacePressed;
        m_spacePressed = false;
        if (click)
            Q_EMIT Click();
        return;
    }
    QLabel::keyReleaseEvent(event);
}

void CommandLabel::focusInEvent(QFocusEvent* event)
{
    if (text().isEmpty() && parentWidget()) {
        if (!m_ring)
            m_ring = new FocusFrame(parentWidget());
        static_cast<FocusFrame*>(m_ring.data())->setWidget(this);
    }
    QLabel::focusInEvent(event);
}

void CommandLabel::focusOutEvent(QFocusEvent* event)
{
    // Space let go after the focus moved on runs nothing.
    m_spacePressed = false;
    if (m_ring)
        static_cast<FocusFrame*>(m_ring.data())->setWidget(nullptr);
    QLabel::focusOutEvent(event);
}

void CommandLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFocus() || text().isEmpty())
        return;
    // The label draws no frame of its own: the focus shows as one around its caption.
    QPainter painter(this);
    const QRect caption = fontMetrics().boundingRect(contentsRect(), int(alignment()), text());
    FocusFrame::draw(painter, caption.adjusted(-1, 0, 1, 0).intersected(rect()), palette().color(backgroundRole()));
}

} // namespace korvale::dialogs
