#pragma once

#include <functional>

#include <QRect>
#include <QString>

#include "platform/ui/PropertyBag.h"

class QObject;
class QWidget;

namespace korvale::platform::ui {
class UserControl;
} // namespace korvale::platform::ui

namespace korvale::dialogs {

/// Hover buttons of the dialogs: created by program identifier and loaded from their stored
/// property sets, as the main window creates its own.
class HoverCommandHost final {
public:
    HoverCommandHost() = delete;

    /// The properties every dialog button stores (thick border, centred text, white, themed).
    static platform::ui::PropertyBag commonProperties();
    /// A button named name at twips in parent, loaded from bag; nullptr when the library cannot be
    /// loaded. When its library cannot be registered, the button comes from the library beside the
    /// program and the daily log says once why (see logRegistrationFailures).
    static platform::ui::UserControl* create(QWidget* parent, const QString& name, platform::ui::PropertyBag bag,
                                             const QRect& twips);
    /// Tells the daily log and the trace what kept the control library from registering: what
    /// happened so far, and from now on as it happens. The main window calls it once the start-up
    /// has opened the log, for its own buttons are made before.
    static void logRegistrationFailures();
    /// Runs handler on the button's Click, on Space released over it and on Enter pressed on it, while
    /// context lives.
    static void onClick(QWidget* button, QObject* context, std::function<void()> handler);
    /// Makes ok the window's default button (Enter) and cancel its cancel button (Esc); either may be nullptr.
    static void setDefaultAndCancel(QWidget* ok, QWidget* cancel);
    /// The button's Refresh method.
    static void refresh(QWidget* button);
    /// Sets the button's Enabled property (the control's own state, as the container sets it).
    static void setEnabled(QWidget* button, bool enabled);
    /// The button's Enabled property.
    static bool isEnabled(const QWidget* button);
};

} // namespace korvale::dialogs
