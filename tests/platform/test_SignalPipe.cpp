// Signals noted by their handler and handed to the program through a pipe.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include "platform/SignalPipe.h"

using namespace korvale;

using platform::SignalPipe;

namespace {

// Only looks at the descriptor and consumes nothing. With the default of 0 milliseconds it returns
// at once; a longer wait gives a signal time to arrive.
bool readable(int descriptor, int milliseconds = 0)
{
    pollfd entry{descriptor, POLLIN, 0};
    return ::poll(&entry, 1, milliseconds) == 1 && (entry.revents & POLLIN) != 0;
}

// Written inside a signal handler and read by the test, hence this type.
volatile sig_atomic_t g_earlierHandlerCalls = 0;

void earlierHandler(int)
{
    g_earlierHandlerCalls = g_earlierHandlerCalls + 1;
}

} // namespace

TEST(SignalPipe, namesEachWatchedSignalOnceHoweverOftenItCameAndWakesItsDescriptor)
{
    ASSERT_TRUE(SignalPipe::watch(SIGUSR2));
    ASSERT_TRUE(SignalPipe::watch(SIGWINCH));
    // Drops whatever was noted before, so the descriptor starts out unreadable.
    SignalPipe::take();
    ASSERT_FALSE(readable(SignalPipe::descriptor()));

    for (int i = 0; i < 3; ++i)
        ::raise(SIGUSR2);
    ::raise(SIGWINCH);

    EXPECT_TRUE(readable(SignalPipe::descriptor(), 1000));
    // Three SIGUSR2 collapse into one entry. Taking them also drains the pipe, as the next two
    // lines check.
    EXPECT_EQ(SignalPipe::take(), (std::vector<int>{SIGUSR2, SIGWINCH}));
    EXPECT_TRUE(SignalPipe::take().empty());
    EXPECT_FALSE(readable(SignalPipe::descriptor()));
}

TEST(SignalPipe, anEndSignalNoLongerEndsTheProcessButIsHandedOn)
{
    ASSERT_TRUE(SignalPipe::watch(SIGTERM));
    ::kill(::getpid(), SIGTERM);
    // The default action of SIGTERM ends the process, so reaching this line is already part of the
    // test.
    EXPECT_TRUE(readable(SignalPipe::descriptor(), 1000));
    EXPECT_EQ(SignalPipe::take(), std::vector<int>{SIGTERM});
}

TEST(SignalPipe, keepsCallingTheHandlerThatWasThereBefore)
{
    struct sigaction earlier {};
    earlier.sa_handler = earlierHandler;
    sigemptyset(&earlier.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &earlier, nullptr), 0);
    ASSERT_TRUE(SignalPipe::watch(SIGUSR1));
    // Watching twice must not make our handler its own predecessor.
    ASSERT_TRUE(SignalPipe::watch(SIGUSR1));

    ::raise(SIGUSR1);
    // Exactly one call, although the signal was watched twice.
    EXPECT_EQ(g_earlierHandlerCalls, 1);
    EXPECT_EQ(SignalPipe::take(), std::vector<int>{SIGUSR1});
}

TEST(SignalPipe, refusesWhatCannotBeCaught)
{
    // The system accepts no handler for SIGKILL or SIGSTOP; 0 is no signal, and NSIG lies just
    // past the last one.
    EXPECT_FALSE(SignalPipe::watch(SIGKILL));
    EXPECT_FALSE(SignalPipe::watch(SIGSTOP));
    EXPECT_FALSE(SignalPipe::watch(0));
    EXPECT_FALSE(SignalPipe::watch(NSIG));
}
