#include "dialogs/HoverCommandHost.h"

#include <QKeyEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include "foundation/modDebug.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/EventSink.h"
#include "platform/ui/ScaleUnits.h"
#include "platform/ui/TwipsGeometry.h"
#include "platform/ui/UserControl.h"

namespace korvale::dialogs {

using platform::ui::PropertyBag;
using platform::ui::TwipsGeometry;

namespace {

// The control passes Space on as keys only: the dialogs let it press their buttons, so that every
// button works from the keyboard.
class SpacePress final : public QObject {
public:
    SpacePress(QWidget* button, QObject* context, std::function<void()> handler)
        : QObject(button),
          m_context(context),
          m_handler(std::move(handler))
    {
        button->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Space && !key->isAutoRepeat() && m_context
                && HoverCommandHost::isEnabled(static_cast<QWidget*>(watched)))
                m_handler();
        }
        return false;
    }

private:
    QPointer<QObject> m_context;
    std::function<void()> m_handler;
};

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
    using platform::ui::ScaleUnits;
    platform::ui::UserControl* button =
        platform::ui::ControlFactory::createControl(QStringLiteral("Lumbra.HoverCommand"), parent);
    if (!button) {
        modDebug::DebugLog("The control library of " + name.toStdString() + " could not be loaded", 5,
                           modDebug::KeepIndent);
        return nullptr;
    }
    button->setObjectName(name);
    const auto extent = [](int length) { return ScaleUnits::pixelsToHimetric(TwipsGeometry::toPixels(length)); };
    bag.writeProperty(QStringLiteral("_ExtentX"), extent(twips.width()));
    bag.writeProperty(QStringLiteral("_ExtentY"), extent(twips.height()));
    button->load(bag);
    TwipsGeometry::place(button, twips);
    return button;
}

void HoverCommandHost::onClick(QWidget* button, QObject* context, std::function<void()> handler)
{
    if (!button)
        return;
    platform::ui::EventSink::connect(button, "Click", context, handler);
    new SpacePress(button, context, std::move(handler));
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
    return button && button->property("Enabled").toBool();
}

} // namespace korvale::dialogs
