#include "platform/ui/DropDownKeys.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>

namespace korvale::platform::ui {

namespace {

bool closesTheList(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter || key.key() == Qt::Key_Escape;
}

// Watches the list's pop-up view, which has the focus while the list is open.
class OpenListKeys final : public QObject {
public:
    explicit OpenListKeys(QComboBox* list)
        : QObject(list),
          m_list(list)
    {
        list->view()->installEventFilter(this);
    }

    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        const auto type = event->type();
        if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || !m_list->view()->isVisible())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!closesTheList(*key))
            return false;
        if (type == QEvent::ShortcutOverride) {
            // Claimed by the list, the key triggers no shortcut of the window's buttons; Qt's own
            // handling (choosing the current item) still follows.
            key->accept();
            return false;
        }
        m_list->hidePopup();
        return true;
    }

private:
    QComboBox* m_list;
};

} // namespace

void DropDownKeys::install(QComboBox* list)
{
    if (list)
        new OpenListKeys(list);
}

} // namespace korvale::platform::ui
