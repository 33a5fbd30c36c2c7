#pragma once

#include <functional>
#include <string_view>

#include "platform/Process.h"

namespace korvale::platform {

/// The shell's "open" verb: addresses and documents go to the desktop through xdg-open,
/// programs are started directly. Nothing is ever run through /bin/sh.
class Shell final {
public:
    Shell() = delete;

    /// Opens target: an http, https or mailto address, or an existing document (Windows or host
    /// path), through the xdg-open found on PATH; an executable file (after the .exe mapping)
    /// directly; a system program through SystemPrograms. With wait, returns once the started
    /// process has ended, calling pump meanwhile. True when the start succeeded.
    static bool open(std::string_view target, bool wait, const std::function<void()>& pump = {});

    /// Starts what opens target, as open does, with options (such as where its output goes)
    /// and without waiting; the started process's id, or 0 when nothing could be started.
    static int start(std::string_view target, const SpawnOptions& options = {});
};

} // namespace korvale::platform
