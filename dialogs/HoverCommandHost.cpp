/*
 * Makes the dialogs' hover buttons through the control factory and ties mouse and keyboard presses
 * to one handler. A button is created, given its stored properties and placed; onClick then
 * connects its Click event and adds an event filter, which asks isEnabled before it runs the
 * handler. Reports of a library that could not be registered share one process-wide state: they
 * queue until logRegistrationFailures notes the current prefix, and go straight to the log while
 * that prefix stays the same. Buttons can therefore be made before the log is open.
 */
#include "dialogs/HoverCommandHost.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QKeyEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include "foundation/modDebug.h"
#include "foundation/modKorvale.h"
#include "platform/Environment.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/EventSink.h"
#include "platform/ui/ScaleUnits.h"
#include "platform/ui/TwipsGeometry.h"
#include "platform/ui/UserControl.h"

namespace korvale::dialogs {

using platform::ui::PropertyBag;
using platform::ui::TwipsGeometry;

namespace {

// The control passes Space and Enter on as keys only: the dialogs let them press their buttons, so
// that every button works from the keyboard. Enter presses the focused button, not the window's
// default one, so the button claims the key before the default button's shortcut sees it.
class KeyboardPress final : public QObject {
public:
    // The button becomes the filter's QObject parent, so the filter is deleted with it and needs
    // no other owner.
    KeyboardPress(QWidget* button, QObject* context, std::function<void()> handler)
        : QObject(button),
          m_context(context),
          m_handler(std::move(handler))
    {
        button->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const auto type = event->type();
        // The cast to QKeyEvent below is valid only for these three event types.
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Keypad Enter carries KeypadModifier, which is masked out; with Shift, Ctrl or Alt held
        // the key does not count.
        const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                           && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        // Accepting the override makes Qt deliver Enter to the button as an ordinary key press
        // instead of firing a shortcut. Nothing runs yet; the KeyPress that follows does the work.
        if (type == QEvent::ShortcutOverride) {
            if (enter)
                key->accept();
            return false;
        }
        // Enter acts when it goes down, Space when it comes up. A Space press gives false here and
        // goes on to the control.
        const bool press = type == QEvent::KeyPress ? enter : key->key() == Qt::Key_Space;
        // A held Enter repeats as KeyPress: the repeats are swallowed without running the handler
        // again, so one long press counts once.
        if (!press || key->isAutoRepeat())
            return type == QEvent::KeyPress && enter;
        // The QPointer turns null when the context is destroyed, so the handler cannot run after
        // it. Enter on a disabled button does nothing but is still consumed.
        if (m_context && HoverCommandHost::isEnabled(static_cast<QWidget*>(watched)))
            m_handler();
        return type == QEvent::KeyPress;
    }

private:
    QPointer<QObject> m_context;
    std::function<void()> m_handler;
};

// The control's class and library as the windows' definitions name them, for when the registry
// cannot say where the class is served.
const platform::ui::ControlFactory::ClassLocation& hoverCommandClass()
{
    static const platform::ui::ControlFactory::ClassLocation location{
        QStringLiteral("{6C2F4B71-3D8A-4E15-9B62-A41D7E0C5F23}"), QStringLiteral("libbkHoverBtn.so")};
    return location;
}

// What kept the control library from registering, held until the program has opened its daily log
// in the prefix it runs in.
struct FailureLog {
    std::vector<std::string> pending;
    std::filesystem::path openIn;

    bool open() const { return !openIn.empty() && openIn == platform::Environment::prefix(); }
};

// The function-local static is built on first use, so the state is ready however early a button is
// made.
FailureLog& failureLog()
{
    static FailureLog log;
    return log;
}

void writeFailure(const std::string& text)
{
    foundation::modKorvale::WriteToLogFile(text);
    foundation::modDebug::DebugLog(text, 5, foundation::modDebug::KeepIndent);
}

void tellRegistrationFailure(const platform::ui::ControlFactory::RegistrationFailure& failure)
{
    const std::string text = "The hover button library " + failure.library.toStdString() + " could not be registered: "
                             + failure.reason.toStdString() + ". Its buttons are made from the library directly";
    FailureLog& log = failureLog();
    // The text also waits when the prefix has changed since it was recorded, until
    // logRegistrationFailures is called again.
    if (log.open())
        writeFailure(text);
    else
        log.pending.push_back(text);
}

} // namespace

PropertyBag HoverCommandHost::commonProperties()
{
    return {
        {QStringLiteral("BorderStyle"), 2},          {QStringLiteral("BorderPopup"), false},
        {QStringLiteral("AlignTextH"), 3},           {QStringLiteral("BackColour"), 0xFFFFFFu},
        {QStringLiteral("HighlightTextColour"), 0u}, {QStringLiteral("XPThemed"), true},
    };
}

platform::ui::UserControl* HoverCommandHost::create(QWidget* parent, const QString& name, PropertyBag bag,
                                                    const QRect& twips)
{
    using platform::ui::ControlFactory;
    using platform::ui::ScaleUnits;
    std::optional<ControlFactory::RegistrationFailure> failure;
    platform::ui::UserControl* button =
        ControlFactory::createControl(QStringLiteral("Lumbra.HoverCommand"), parent, hoverCommandClass(), failure);
    // A failure does not mean there is no button: the factory may report one and still return a
    // control, so the two results are checked separately.
    if (failure)
        tellRegistrationFailure(*failure);
    if (!button) {
        foundation::modDebug::DebugLog("The control library of " + name.toStdString() + " could not be loaded", 5,
                                       foundation::modDebug::KeepIndent);
        return nullptr;
    }
    button->setObjectName(name);
    const auto extent = [](int length) { return ScaleUnits::pixelsToHimetric(TwipsGeometry::toPixels(length)); };
    // The extents must be in the bag before load reads it. They pass through whole pixels on the
    // way from twips to himetric.
    bag.writeProperty(QStringLiteral("_ExtentX"), extent(twips.width()));
    bag.writeProperty(QStringLiteral("_ExtentY"), extent(twips.height()));
    button->load(bag);
    TwipsGeometry::place(button, twips);
    return button;
}

void HoverCommandHost::logRegistrationFailures()
{
    FailureLog& log = failureLog();
    log.openIn = platform::Environment::prefix();
    // The exchange empties the queue before the first write, so a second call repeats nothing.
    for (const std::string& text : std::exchange(log.pending, {}))
        writeFailure(text);
}

void HoverCommandHost::onClick(QWidget* button, QObject* context, std::function<void()> handler)
{
    if (!button)
        return;
    // Click gets the handler first, as the next line moves it away.
    platform::ui::EventSink::connect(button, "Click", context, handler);
    new KeyboardPress(button, context, std::move(handler));
}

void HoverCommandHost::setDefaultAndCancel(QWidget* ok, QWidget* cancel)
{
    // The cast gives null for a null pointer or another kind of widget, and that argument is then
    // ignored.
    if (auto* button = qobject_cast<platform::ui::UserControl*>(ok))
        button->setDefault(true);
    if (auto* button = qobject_cast<platform::ui::UserControl*>(cancel))
        button->setCancel(true);
}

void HoverCommandHost::refresh(QWidget* button)
{
    if (button)
        QMetaObject::invokeMethod(button, "Refresh");
}

void HoverCommandHost::setEnabled(QWidget* button, bool enabled)
{
    if (button)
        button->setProperty("Enabled", enabled);
}

bool HoverCommandHost::isEnabled(const QWidget* button)
{
    // A null button counts as disabled, as does a widget without an Enabled property, whose
    // invalid QVariant converts to false.
    return button && button->property("Enabled").toBool();
}

} // namespace korvale::dialogs
