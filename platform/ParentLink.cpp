#include "platform/ParentLink.h"

#include <charconv>
#include <csignal>
#include <cstdlib>
#include <string_view>

#include <sys/prctl.h>
#include <unistd.h>

namespace korvale::platform {

std::string ParentLink::environmentEntry()
{
    return std::string(Variable) + "=" + std::to_string(::getpid());
}

bool ParentLink::follow()
{
    const char* value = std::getenv(Variable);
    if (!value)
        return true;
    const std::string_view text(value);
    int parent = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parent);
    const bool named = error == std::errc() && end == text.data() + text.size() && parent > 1;
    ::unsetenv(Variable);
    // A value that names no process is nobody's request: run as a program started by hand.
    if (!named)
        return true;
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
        return true;
    // The parent may have ended before the request above; then this process was already handed on.
    return ::getppid() == parent;
}

} // namespace korvale::platform
