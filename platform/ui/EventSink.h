#pragma once

#include <functional>

#include <QObject>

#include "platform/ui/korvale_hosting_export.h"

namespace korvale::platform::ui {

/// Connects a host's handler to an event of a control known only by name (a late-bound event
/// sink): hosts that create controls by program identifier have no signal pointers to connect.
class KORVALE_HOSTING_EXPORT EventSink final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EventSink)

public:
    /// Calls handler whenever source raises the named event that has no arguments; the connection
    /// lives as long as both source and context. False when source has no such event.
    static bool connect(QObject* source, const char* eventName, QObject* context, std::function<void()> handler);

private:
    EventSink(std::function<void()> handler, QObject* parent);
    Q_SLOT void fire();

    std::function<void()> m_handler;
};

} // namespace korvale::platform::ui
