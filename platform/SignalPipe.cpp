#include "platform/SignalPipe.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace korvale::platform {

namespace {

std::array<std::atomic<bool>, NSIG> g_arrived{};
std::array<struct sigaction, NSIG> g_previous{};
std::array<bool, NSIG> g_watched{};
std::atomic<int> g_readEnd{-1};
int g_writeEnd = -1;
std::mutex g_mutex;

// Only async-signal-safe work here: a flag, one write, and the handler that was there before.
void onSignal(int signal, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    g_arrived[static_cast<std::size_t>(signal)].store(true);
    const char wake = 0;
    // A full pipe already holds a wake-up, and the flag keeps the signal itself.
    [[maybe_unused]] const ssize_t written = ::write(g_writeEnd, &wake, 1);
    const struct sigaction& previous = g_previous[static_cast<std::size_t>(signal)];
    if ((previous.sa_flags & SA_SIGINFO) != 0) {
        if (previous.sa_sigaction)
            previous.sa_sigaction(signal, info, context);
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && previous.sa_handler) {
        previous.sa_handler(signal);
    }
    errno = savedErrno;
}

bool makePipeLocked()
{
    if (g_writeEnd >= 0)
        return true;
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    g_writeEnd = ends[1];
    g_readEnd.store(ends[0]);
    return true;
}

} // namespace

bool SignalPipe::watch(int signal)
{
    if (signal <= 0 || signal >= NSIG || signal == SIGKILL || signal == SIGSTOP)
        return false;
    const std::lock_guard lock(g_mutex);
    const auto index = static_cast<std::size_t>(signal);
    if (g_watched[index])
        return true;
    if (!makePipeLocked())
        return false;
    struct sigaction action {};
    action.sa_sigaction = onSignal;
    sigfillset(&action.sa_mask);
    // Stopped and continued children are no news; interrupted calls carry on.
    action.sa_flags = SA_SIGINFO | SA_RESTART | (signal == SIGCHLD ? SA_NOCLDSTOP : 0);
    if (::sigaction(signal, nullptr, &g_previous[index]) != 0 || ::sigaction(signal, &action, nullptr) != 0)
        return false;
    g_watched[index] = true;
    return true;
}

int SignalPipe::descriptor()
{
    return g_readEnd.load();
}

std::vector<int> SignalPipe::take()
{
    // The pipe first, then the flags: a signal in between leaves a spare wake-up, never a lost one.
    const int readEnd = g_readEnd.load();
    if (readEnd >= 0) {
        char buffer[64];
        while (::read(readEnd, buffer, sizeof buffer) > 0) {}
    }
    std::vector<int> signals;
    for (int signal = 1; signal < NSIG; ++signal)
        if (g_arrived[static_cast<std::size_t>(signal)].exchange(false))
            signals.push_back(signal);
    return signals;
}

} // namespace korvale::platform
