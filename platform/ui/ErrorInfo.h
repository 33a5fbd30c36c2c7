#pragma once

#include <QString>

#include "platform/ui/korvale_hosting_export.h"

namespace korvale::platform::ui {

/// Why an in-process server's entry point failed, as the server describes it and its host takes
/// it on the same thread (the part COM's error object plays): the result code says that a call
/// failed, this says why. Kept once in the hosting library, so servers and hosts share it.
class KORVALE_HOSTING_EXPORT ErrorInfo final {
public:
    ErrorInfo() = delete;

    /// Sets this thread's description, replacing one that was not taken.
    static void set(const QString& description);
    /// Takes this thread's description; empty when there is none. It is gone afterwards.
    static QString take();
};

} // namespace korvale::platform::ui
