/*
 * Writes and reads Qt properties by name and keeps the outcome of the latest put for each thread.
 * While put() runs the write, a setter can call raiseError(); put() then turns that text into the
 * failure lastError() reports.
 */
#include "platform/ui/Dispatch.h"

#include <QMetaProperty>
#include <QObject>

namespace korvale::platform::ui {

namespace {

struct PutState {
    bool active = false;
    std::optional<QString> raised;
    std::optional<Dispatch::Error> last;
};

PutState& state()
{
    thread_local PutState put;
    return put;
}

} // namespace

bool Dispatch::put(QObject* object, const char* property, const QVariant& value)
{
    PutState& put = state();
    put.last.reset();
    const QMetaObject* meta = object ? object->metaObject() : nullptr;
    const int index = meta ? meta->indexOfProperty(property) : -1;
    // The index is -1 for a null object and for an undeclared name, so a put never creates a
    // dynamic property.
    if (index < 0 || !meta->property(index).isWritable()) {
        put.last = Error{QString::fromLatin1(property), QStringLiteral("Object doesn't support this property")};
        return false;
    }
    put.active = true;
    put.raised.reset();
    const bool written = meta->property(index).write(object, value);
    put.active = false;
    // write() can return true although the setter refused the value, so a raised text alone means
    // failure; it also wins over the generic message.
    if (put.raised || !written) {
        put.last = Error{QString::fromLatin1(property), put.raised.value_or(QStringLiteral("Invalid property value"))};
        put.raised.reset();
        return false;
    }
    return true;
}

QVariant Dispatch::get(const QObject* object, const char* property)
{
    return object ? object->property(property) : QVariant();
}

std::optional<Dispatch::Error> Dispatch::lastError()
{
    return state().last;
}

void Dispatch::raiseError(const QString& description)
{
    // Outside a late-bound put (a direct call) the setter's own result tells the caller.
    if (state().active)
        state().raised = description;
}

} // namespace korvale::platform::ui
