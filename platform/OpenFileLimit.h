#pragma once

namespace korvale::platform {

/// The process's limit on open file descriptors (RLIMIT_NOFILE).
class OpenFileLimit final {
public:
    OpenFileLimit() = delete;

    /// Raises the soft limit to the hard limit; true when the soft limit now equals the hard one.
    static bool raiseToHardLimit();
};

} // namespace korvale::platform
