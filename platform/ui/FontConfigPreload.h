#pragma once

#include <thread>

namespace korvale::platform::ui {

/// Reads the system's font configuration (fontconfig's configuration files and font caches) on a
/// thread of its own. A GUI program starts it before its application object, so the configuration
/// is read while the display connection is made, and calls wait() before its first font is used.
class FontConfigPreload final {
public:
    FontConfigPreload();
    /// Waits for the thread when wait() was not called.
    ~FontConfigPreload();
    FontConfigPreload(const FontConfigPreload&) = delete;
    FontConfigPreload& operator=(const FontConfigPreload&) = delete;

    /// Returns once the configuration is read; later calls return at once.
    void wait();

private:
    std::thread m_thread;
};

} // namespace korvale::platform::ui
