#include "platform/ui/FontConfigPreload.h"

#include <fontconfig/fontconfig.h>

namespace korvale::platform::ui {

// Qt's font database takes fontconfig's current configuration, which FcInit makes once per
// process: whichever thread comes first reads it, and the other finds it ready.
FontConfigPreload::FontConfigPreload()
    : m_thread([] { FcInit(); })
{
}

FontConfigPreload::~FontConfigPreload()
{
    wait();
}

void FontConfigPreload::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace korvale::platform::ui
