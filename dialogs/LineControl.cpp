/*
 * Gives a plain frame the accessible role of a separator: the constructor installs a factory that
 * pairs the control's class with an accessible interface carrying that role.
 */
#include "dialogs/LineControl.h"

#include <QAccessibleWidget>

#include "platform/ui/AccessibleFactory.h"

namespace korvale::dialogs {

namespace {

class LineControlAccessible final : public QAccessibleWidget {
public:
    explicit LineControlAccessible(LineControl* line)
        : QAccessibleWidget(line, QAccessible::Separator)
    {
    }
};

} // namespace

LineControl::LineControl(QWidget* parent)
    : QFrame(parent)
{
    platform::ui::installAccessibleFactory<LineControl, LineControlAccessible>();
}

LineControl::~LineControl() = default;

} // namespace korvale::dialogs
