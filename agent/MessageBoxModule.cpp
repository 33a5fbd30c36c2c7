/*
 * Routes the platform's message boxes to the GUI module through a registered presenter, falling
 * back to standard error.
 */
#include "agent/MessageBoxModule.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "agent/AgentModule.h"
#include "platform/MessageBox.h"

namespace korvale::agent {

namespace {

bool hasDisplay()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as absent.
        if (value && *value)
            return true;
    }
    return false;
}

} // namespace

void MessageBoxModule::install()
{
    platform::MessageBox::setPresenter(&MessageBoxModule::show);
}

int MessageBoxModule::show(std::string_view text, int flags, std::string_view title)
{
    // The views need not end in a NUL, which the C strings passed on below must have.
    const std::string textCopy(text);
    const std::string titleCopy(title);
    // Without any display the toolkit would abort the agent instead of showing the box.
    if (hasDisplay()) {
        if (const auto entry = AgentModule::entryPoint(ModuleEntryPoints::ShowMessage))
            return entry(textCopy.c_str(), flags, titleCopy.c_str());
    }
    std::fprintf(stderr, "%s: %s\n", titleCopy.c_str(), textCopy.c_str());
    // Only the low three bits of flags choose the answer: Yes for a Yes/No box, otherwise Ok.
    return (flags & 7) == platform::MessageBox::YesNo ? platform::MessageBox::Yes : platform::MessageBox::Ok;
}

} // namespace korvale::agent
