/*
 * Keeps one description per thread; taking it empties the slot, so the same failure is not told
 * twice.
 */
#include "platform/ui/ErrorInfo.h"

#include <utility>

namespace korvale::platform::ui {

namespace {

thread_local QString t_description;

} // namespace

void ErrorInfo::set(const QString& description)
{
    t_description = description;
}

QString ErrorInfo::take()
{
    return std::exchange(t_description, {});
}

} // namespace korvale::platform::ui
