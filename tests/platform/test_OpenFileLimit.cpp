// Raising the open-file limit.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/OpenFileLimit.h"

using namespace korvale;

TEST(OpenFileLimit, raisesALoweredSoftLimitToTheHardLimit)
{
    // In a child, so this process keeps its own limits.
    const pid_t child = ::fork();
    // The child answers by exit code: 0 raised, 1 not raised, 2 hard limit too low for the test, 3
    // limit could not be lowered.
    if (child == 0) {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        // The soft limit of 64 must lie below the hard one, or nothing would be left to raise.
        if (limit.rlim_max <= 64)
            ::_exit(2);
        limit.rlim_cur = 64;
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
            ::_exit(3);
        const bool raised = platform::OpenFileLimit::raiseToHardLimit();
        rlimit after{};
        ::getrlimit(RLIMIT_NOFILE, &after);
        ::_exit(raised && after.rlim_cur == after.rlim_max ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code to compare.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
