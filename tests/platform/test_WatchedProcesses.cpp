// Which of a few watched processes holds a socket.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/WatchedProcesses.h"

using namespace korvale;

namespace {

using platform::WatchedProcesses;

std::uint64_t inodeOf(int fd)
{
    struct stat status {};
    return ::fstat(fd, &status) == 0 ? status.st_ino : 0;
}

// A child that holds `keep` (and no other descriptor of ours) until `release` is closed, then
// ends; returned once the child has let go of the rest.
pid_t holdInChild(int keep, const int (&release)[2])
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != keep && fd != release[0] && fd != ready[1])
                ::close(fd);
        ::close(ready[1]);
        char done = 0;
        [[maybe_unused]] const auto got = ::read(release[0], &done, 1);
        ::_exit(0);
    }
    ::close(ready[1]);
    char done = 0;
    [[maybe_unused]] const auto got = ::read(ready[0], &done, 1); // the end of file: the child is ready
    ::close(ready[0]);
    return child;
}

TEST(WatchedProcesses, namesOnlyTheWatchedProcessThatHoldsTheSocket)
{
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    const std::uint64_t childEnd = inodeOf(ends[0]);
    int release[2];
    ASSERT_EQ(::pipe(release), 0);
    const pid_t holder = holdInChild(ends[0], release);
    ASSERT_GT(holder, 0);
    ::close(ends[0]); // from here only the child holds this end
    const pid_t bystander = holdInChild(-1, release);
    ASSERT_GT(bystander, 0);
    ::close(release[0]);

    WatchedProcesses watched;
    watched.watch({0, -1, bystander, holder, holder});
    EXPECT_EQ(watched.processIds(), (std::vector<std::int32_t>{bystander, holder}));
    EXPECT_EQ(watched.holderOf(childEnd), holder);
    EXPECT_EQ(watched.holderOf(inodeOf(ends[1])), std::nullopt) << "this process is not watched";
    watched.watch({bystander, static_cast<std::int32_t>(::getpid())});
    EXPECT_EQ(watched.holderOf(childEnd), std::nullopt);
    EXPECT_EQ(watched.holderOf(inodeOf(ends[1])), ::getpid());

    ::close(release[1]);
    ::waitpid(holder, nullptr, 0);
    ::waitpid(bystander, nullptr, 0);
    ::close(ends[1]);
}

TEST(WatchedProcesses, aProcessThatHasEndedHoldsNothing)
{
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    const std::uint64_t inode = inodeOf(ends[0]);
    int release[2];
    ASSERT_EQ(::pipe(release), 0);
    const pid_t holder = holdInChild(ends[0], release);
    ASSERT_GT(holder, 0);
    ::close(release[0]);
    ::close(ends[0]);
    ::close(ends[1]);

    WatchedProcesses watched;
    watched.watch({holder});
    EXPECT_EQ(watched.holderOf(inode), holder);
    // Ended and reaped while its handle stays open: the handle names no process any more.
    ::close(release[1]);
    ::waitpid(holder, nullptr, 0);
    EXPECT_EQ(watched.holderOf(inode), std::nullopt);
}

} // namespace
