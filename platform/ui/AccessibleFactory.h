#pragma once

#include <mutex>

#include <QAccessible>
#include <QString>

namespace korvale::platform::ui {

/// Makes Qt's accessibility use Interface (made from a Widget*) for every Widget, installed once
/// per process however many widgets ask.
template <typename Widget, typename Interface>
void installAccessibleFactory()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        QAccessible::installFactory([](const QString& className, QObject* object) -> QAccessibleInterface* {
            if (className == QLatin1String(Widget::staticMetaObject.className()))
                if (auto* widget = qobject_cast<Widget*>(object))
                    return new Interface(widget);
            return nullptr;
        });
    });
}

} // namespace korvale::platform::ui
