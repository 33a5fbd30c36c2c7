/*
 * Checks on real pipe descriptors that a FileDescriptor closes what it owns when it is destroyed,
 * reset or assigned over, and that a move or a release empties it without closing anything. isOpen
 * asks the kernel about the raw number, so the tests see the close itself and not just the
 * wrapper's state.
 */
#include <array>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/FileDescriptor.h"

using namespace korvale;

namespace {

using platform::FileDescriptor;

// Only EBADF means the number is not open; a call that fails for another reason still counts as
// open.
bool isOpen(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

// Both ends of a fresh pipe; the test owns whatever it does not hand over.
std::array<int, 2> makePipe()
{
    std::array<int, 2> ends{-1, -1};
    EXPECT_EQ(::pipe2(ends.data(), O_CLOEXEC), 0);
    return ends;
}

TEST(FileDescriptor, closesWhatItOwnsWhenItGoesOrIsReset)
{
    const auto [first, second] = makePipe();
    {
        FileDescriptor owner(first);
        EXPECT_TRUE(owner.isValid());
        EXPECT_EQ(owner.get(), first);
        EXPECT_TRUE(owner.reset(second));
        EXPECT_FALSE(isOpen(first));
        EXPECT_TRUE(isOpen(second));
    }
    EXPECT_FALSE(isOpen(second));

    // An empty owner holds -1, and resetting it succeeds because there is nothing to close.
    FileDescriptor none;
    EXPECT_FALSE(none.isValid());
    EXPECT_EQ(none.get(), -1);
    EXPECT_TRUE(none.reset());
}

TEST(FileDescriptor, movingHandsOwnershipOverAndReleaseGivesItUp)
{
    const auto [first, second] = makePipe();
    FileDescriptor source(first);
    FileDescriptor moved(std::move(source));
    EXPECT_EQ(source.get(), -1);
    EXPECT_EQ(moved.get(), first);

    FileDescriptor target(second);
    target = std::move(moved);
    EXPECT_FALSE(isOpen(second)); // the descriptor it held before
    EXPECT_EQ(target.get(), first);
    EXPECT_TRUE(isOpen(first));

    EXPECT_EQ(target.release(), first);
    EXPECT_FALSE(target.isValid());
    EXPECT_TRUE(isOpen(first));
    ::close(first);
}

TEST(FileDescriptor, resetReportsAFailedClose)
{
    const auto [first, second] = makePipe();
    FileDescriptor owner(first);
    ::close(first); // closed behind the owner's back
    // The failed close comes back as false, yet the number is given up, so the destructor has
    // nothing left to close.
    EXPECT_FALSE(owner.reset());
    EXPECT_FALSE(owner.isValid());
    ::close(second);
}

} // namespace
