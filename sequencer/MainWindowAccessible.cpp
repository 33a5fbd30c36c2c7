/*
 * Gives assistive technology its view of the main window through adapters that Qt asks for object
 * by object. A single factory, registered by install, picks the adapter by class name, object name
 * and parent, and returns null to leave an object to Qt's own interfaces. The adapters store
 * nothing about what they describe: rows, names, states and places are read from the live widgets
 * and actions at each call. An index or a rectangle is therefore good only until the window next
 * changes.
 */
#include "sequencer/MainWindowAccessible.h"

#include <algorithm>
#include <mutex>

#include <QAccessibleActionInterface>
#include <QAccessibleObject>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>

#include "dialogs/AccessKey.h"
#include "platform/ui/ModalBlock.h"
#include "sequencer/frmMain.h"

namespace korvale::sequencer {

namespace {

// Both the object's own name and its window's name must match, so a label of the same name in
// another window keeps Qt's interface. A null object gives false, which isStatusPicture relies on
// when it passes the parent of an object that has none.
bool isStatusList(const QObject* object)
{
    static const QStringList names{QStringLiteral("picPrimaryTests"), QStringLiteral("picAlternateTests"),
                                   QStringLiteral("picPrimaryActions"), QStringLiteral("picAlternateActions")};
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget && names.contains(widget->objectName()) && widget->window()->objectName() == QLatin1String("frmMain");
}

// A row's state picture or pending animation: the pictures and animations of a status list.
bool isStatusPicture(const QObject* object)
{
    const QString name = object->objectName();
    return (name.startsWith(QLatin1String("img")) || name.startsWith(QLatin1String("ani")))
           && isStatusList(object->parent());
}

// A sequence's list of tests or actions: its children are the rows in use, read top to bottom.
// The rows left empty and the pictures hidden behind an animation are no part of it.
class StatusListAccessible final : public QAccessibleWidget {
public:
    explicit StatusListAccessible(QWidget* list)
        : QAccessibleWidget(list, QAccessible::List)
    {
    }

    int childCount() const override { return static_cast<int>(rows().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> shown = rows();
        // The rows are worked out anew here, so an index from an earlier childCount may be past
        // the end by now; it then gets null instead of a read outside the list.
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? static_cast<int>(rows().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }

private:
    QList<QWidget*> rows() const
    {
        QList<QWidget*> shown;
        for (QObject* object : widget()->children()) {
            auto* row = qobject_cast<QWidget*>(object);
            // isVisibleTo asks whether the row would show if the list did, so the rows stay in
            // place while the window itself is hidden; isVisible would empty the list then.
            if (!row || row->isWindow() || !row->isVisibleTo(widget()))
                continue;
            const QAccessibleInterface* part = QAccessible::queryAccessibleInterface(row);
            if (part && !part->text(QAccessible::Name).trimmed().isEmpty())
                shown << row;
        }
        std::stable_sort(shown.begin(), shown.end(), [](const QWidget* a, const QWidget* b) {
            // Rows go by y and only then by x: (90,4), (0,20), (0,4) become (0,4), (90,4), (0,20).
            // The y values must be equal for x to decide, so a picture placed one pixel above its
            // name is read before it.
            return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
        });
        return shown;
    }
};

// A state picture is an image, also while it shows nothing (an action waiting to start).
class StatusPictureAccessible final : public QAccessibleWidget {
public:
    explicit StatusPictureAccessible(QWidget* picture)
        : QAccessibleWidget(picture, QAccessible::Graphic)
    {
    }
};

// A menu item whose caption has blanks at its ends, named without them.
class MenuItemAccessible final : public QAccessibleObject, public QAccessibleActionInterface {
public:
    explicit MenuItemAccessible(QAction* action)
        : QAccessibleObject(action)
    {
    }

    QWindow* window() const override { return menu() ? menu()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(menu()); }
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return {};
        return dialogs::AccessKey::withoutMark(action()->text().trimmed());
    }
    void setText(QAccessible::Text /*t*/, const QString& /*text*/) override {}
    QAccessible::State state() const override
    {
        QAccessible::State s;
        const QMenu* owner = menu();
        s.focusable = true;
        s.invisible = !action()->isVisible() || !owner || !owner->isVisible();
        s.disabled = !action()->isEnabled();
        s.focused = owner && owner->activeAction() == action();
        return s;
    }
    QRect rect() const override
    {
        const QMenu* owner = menu();
        if (!owner)
            return {};
        const QRect place = owner->actionGeometry(action());
        return QRect(owner->mapToGlobal(place.topLeft()), place.size());
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: the action interface is the second base and lies at another address
        // than this object, so a plain this, passed through void*, would be called as the wrong
        // type.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        return action()->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& actionName) override
    {
        if (actionName != pressAction() || !action()->isEnabled() || platform::ui::ModalBlock::blocks(menu()))
            return;
        // As a click does: the menu closes, then the item runs, after the caller has its answer.
        QPointer<QMenu> owner = menu();
        if (owner)
            owner->hide();
        QPointer<QAction> item = action();
        // The queued call runs from the event loop, when the action or its menu may be gone, hence
        // the QPointers; a modal window may also have opened by then, so the block is tested a
        // second time.
        QMetaObject::invokeMethod(
            item,
            [item, owner] {
                if (item && !platform::ui::ModalBlock::blocks(owner))
                    item->trigger();
            },
            Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString& /*actionName*/) const override { return {}; }

private:
    QAction* action() const { return static_cast<QAction*>(object()); }
    QMenu* menu() const { return qobject_cast<QMenu*>(action()->parent()); }
};

} // namespace

MainWindowAccessible::MainWindowAccessible(QWidget* window)
    : QAccessibleWidget(window, QAccessible::Window)
{
}

void MainWindowAccessible::install()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        QAccessible::installFactory([](const QString& className, QObject* object) -> QAccessibleInterface* {
            if (className == QLatin1String(frmMain::staticMetaObject.className()))
                return new MainWindowAccessible(static_cast<QWidget*>(object));
            if (className == QLatin1String("QLabel") && isStatusList(object))
                return new StatusListAccessible(static_cast<QWidget*>(object));
            if (auto* widget = qobject_cast<QWidget*>(object); widget && isStatusPicture(object))
                return new StatusPictureAccessible(widget);
            // Only a caption that trimming changes gets this adapter: " Exit " does, "Exit" stays
            // with Qt's interface. The parent must be a menu because the adapter takes its window,
            // place and visibility from it.
            if (auto* action = qobject_cast<QAction*>(object);
                action && qobject_cast<QMenu*>(action->parent()) && action->text() != action->text().trimmed())
                return new MenuItemAccessible(action);
            return nullptr;
        });
    });
}

} // namespace korvale::sequencer
