#pragma once

#include <unistd.h>

namespace korvale::testsupport {

/// While it lives, a test that would wait for ever is ended by SIGALRM after a minute instead of
/// hanging the suite.
class Watchdog final {
public:
    Watchdog() { ::alarm(60); }
    ~Watchdog() { ::alarm(0); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
};

} // namespace korvale::testsupport
