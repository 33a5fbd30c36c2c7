#pragma once

#include <optional>

#include <QString>
#include <QVariant>

#include "platform/ui/korvale_hosting_export.h"

class QObject;

namespace korvale::platform::ui {

/// Late-bound property access by name, as hosts reach a control through its dispatch interface:
/// a property put that the control refuses reports the control's error to the caller.
class KORVALE_HOSTING_EXPORT Dispatch final {
public:
    Dispatch() = delete;

    /// The error a property put reported.
    struct Error {
        QString property;
        QString description;
    };

    /// Puts a property; false when the object has no such writable property or the control raised
    /// an error during the put (lastError() then says which).
    static bool put(QObject* object, const char* property, const QVariant& value);
    /// Gets a property; an invalid variant when there is none.
    static QVariant get(const QObject* object, const char* property);
    /// The error of the last put that failed on this thread; none after a put that succeeded.
    static std::optional<Error> lastError();

    /// For controls: reports an error to the caller of the put in progress.
    static void raiseError(const QString& description);
};

} // namespace korvale::platform::ui
