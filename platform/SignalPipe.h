#pragma once

#include <vector>

namespace korvale::platform {

/// Process-wide signals turned into something an event loop can wait on: a watched signal's handler
/// only notes that it arrived and wakes a pipe, and the program handles it later, outside the
/// handler, where it may call anything.
class SignalPipe final {
public:
    SignalPipe() = delete;

    /// Catches signal from now on; a handler set before keeps being called after ours. False when
    /// the signal cannot be caught (SIGKILL, SIGSTOP, out of range) or the pipe cannot be made.
    static bool watch(int signal);

    /// The read end, readable once a watched signal has arrived; -1 before the first watch.
    static int descriptor();

    /// The watched signals that arrived since the last call, ascending, each named once however
    /// often it came; empties the pipe.
    static std::vector<int> take();
};

} // namespace korvale::platform
