/*
 * Looks up a signal by its name at run time and ties it to a small sink object, whose fire() slot
 * runs the handler.
 */
#include "platform/ui/EventSink.h"

#include <utility>

#include <QMetaMethod>

namespace korvale::platform::ui {

EventSink::EventSink(std::function<void()> handler, QObject* parent)
    : QObject(parent),
      m_handler(std::move(handler))
{
}

bool EventSink::connect(QObject* source, const char* eventName, QObject* context, std::function<void()> handler)
{
    if (!source || !context || !eventName)
        return false;
    // "Changed" becomes "Changed()", the form the meta-object lists, so a signal declared only
    // with parameters is not found.
    const QByteArray signature = QByteArray(eventName) + "()";
    const int signalIndex = source->metaObject()->indexOfSignal(signature.constData());
    if (signalIndex < 0)
        return false;
    auto* sink = new EventSink(std::move(handler), context);
    const QMetaMethod fire = sink->metaObject()->method(sink->metaObject()->indexOfSlot("fire()"));
    // The event is known only by its name, so the connection goes through the meta-object.
    if (!QObject::connect(source, source->metaObject()->method(signalIndex), sink, fire)) {
        delete sink;
        return false;
    }
    // The context owns the sink as its parent; this covers the other case, a source destroyed
    // first.
    QObject::connect(source, &QObject::destroyed, sink, &QObject::deleteLater);
    return true;
}

void EventSink::fire()
{
    if (m_handler)
        m_handler();
}

} // namespace korvale::platform::ui
