/*
 * Routes messages to callbacks that a GUI program may install and otherwise prints them to
 * standard error. Both callbacks and the default title sit in function-local statics, built on
 * first use, so setting them during static initialisation works. No lock guards them: install them
 * before other threads show messages.
 */
#include "platform/MessageBox.h"

#include <cstdio>

#include "platform/Environment.h"

namespace korvale::platform {

namespace {

MessageBox::Presenter& presenterSlot()
{
    static MessageBox::Presenter presenter;
    return presenter;
}

MessageBox::Notifier& notifierSlot()
{
    static MessageBox::Notifier notifier;
    return notifier;
}

std::string& titleSlot()
{
    static std::string title;
    return title;
}

} // namespace

void MessageBox::setPresenter(Presenter presenter)
{
    presenterSlot() = std::move(presenter);
}

void MessageBox::setNotifier(Notifier notifier)
{
    notifierSlot() = std::move(notifier);
}

void MessageBox::setDefaultTitle(std::string title)
{
    titleSlot() = std::move(title);
}

std::string MessageBox::defaultTitle()
{
    // An empty stored title counts as unset, so the program name stands in.
    return titleSlot().empty() ? Environment::programName() : titleSlot();
}

int MessageBox::show(std::string_view text, int flags, std::string_view title)
{
    const std::string caption = title.empty() ? defaultTitle() : std::string(title);
    if (const auto& presenter = presenterSlot())
        return presenter(text, flags, caption);
    std::fprintf(stderr, "%s: %.*s\n", caption.c_str(), static_cast<int>(text.size()), text.data());
    // The low three bits hold the buttons: YesNo | Question is 36, and 36 & 7 is 4, which answers
    // Yes.
    const int buttons = flags & 7;
    return buttons == YesNo ? Yes : Ok;
}

void MessageBox::notify(std::string_view text, int flags, std::string_view title)
{
    const auto& notifier = notifierSlot();
    if (!notifier) {
        show(text, flags, title);
        return;
    }
    notifier(text, flags, title.empty() ? defaultTitle() : std::string(title));
}

} // namespace korvale::platform
