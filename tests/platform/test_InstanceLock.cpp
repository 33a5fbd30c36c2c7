// One holder at a time of a lock file, across processes.
#include <filesystem>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/InstanceLock.h"
#include "tests/support/TempPrefix.h"

using namespace korvale;

namespace fs = std::filesystem;
using platform::InstanceLock;

namespace {

// Another process that takes the lock and keeps it until told to let go or killed.
class OtherHolder final {
public:
    // Forks a child that takes the lock and reports y or n. The constructor returns only after
    // that byte has come, so the test never runs ahead of the child's attempt.
    explicit OtherHolder(const fs::path& file)
    {
        int ready[2];
        int letGo[2];
        if (::pipe(ready) != 0 || ::pipe(letGo) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(letGo[1]);
            // Made after the fork, so the lock belongs to the child alone.
            InstanceLock lock(file);
            const char result = lock.acquire() == InstanceLock::Result::Acquired ? 'y' : 'n';
            [[maybe_unused]] ssize_t done = ::write(ready[1], &result, 1);
            char byte = 0;
            done = ::read(letGo[0], &byte, 1);
            // Released, but still running: the lock must go at release, not only with the process.
            lock.release();
            const char released = 'r';
            done = ::write(ready[1], &released, 1);
            ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(letGo[0]);
        m_ready = ready[0];
        m_letGo = letGo[1];
        char result = 0;
        // A child that died before reporting gives end of file, since the parent has closed its
        // own write end; that counts as not holding.
        m_holds = ::read(m_ready, &result, 1) == 1 && result == 'y';
    }
    // The child ends in pause and never exits by itself, so it has to be killed.
    ~OtherHolder()
    {
        kill();
        ::close(m_ready);
        ::close(m_letGo);
    }
    // A copy would kill the same child and close the same pipe ends twice.
    OtherHolder(const OtherHolder&) = delete;
    OtherHolder& operator=(const OtherHolder&) = delete;

    int pid() const { return m_pid; }
    bool holds() const { return m_holds; }
    // Lets go of the lock and waits until it has, the process staying alive.
    bool letGo()
    {
        const char byte = 0;
        char released = 0;
        return ::write(m_letGo, &byte, 1) == 1 && ::read(m_ready, &released, 1) == 1 && released == 'r';
    }
    void kill()
    {
        // Makes a second call harmless, as when the destructor follows a test's own kill, and
        // covers a failed fork: signalling -1 would reach every process this user may signal.
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        // Set only after waitpid, when the process is gone together with its descriptors and
        // locks.
        m_pid = -1;
    }

private:
    int m_pid = -1;
    int m_ready = -1;
    int m_letGo = -1;
    bool m_holds = false;
};

class InstanceLockTest : public testing::Test {
protected:
    // Declared before m_file, which is built from its path.
    testsupport::TempPrefix m_prefix;
    fs::path m_file = m_prefix.path() / "korvale.lock";
};

} // namespace

TEST_F(InstanceLockTest, whileAnotherProcessHoldsItTheLockIsRefusedAndNamesThatProcess)
{
    OtherHolder other(m_file);
    ASSERT_TRUE(other.holds());

    InstanceLock lock(m_file);
    EXPECT_EQ(lock.acquire(), InstanceLock::Result::HeldElsewhere);
    EXPECT_EQ(lock.holder(), other.pid());
}

TEST_F(InstanceLockTest, aHolderThatWasKilledLeavesAFileThatDoesNotBlock)
{
    OtherHolder other(m_file);
    ASSERT_TRUE(other.holds());
    other.kill();
    // Shows that the lock is won although the dead holder's file is still there, not because it
    // vanished.
    ASSERT_TRUE(fs::exists(m_file));

    InstanceLock lock(m_file);
    EXPECT_EQ(lock.acquire(), InstanceLock::Result::Acquired);
    // After a successful acquire no other process is named, hence 0.
    EXPECT_EQ(lock.holder(), 0);
}

TEST_F(InstanceLockTest, aReleasedLockIsFreeWhileItsHolderStillRuns)
{
    OtherHolder other(m_file);
    ASSERT_TRUE(other.holds());
    ASSERT_TRUE(other.letGo());

    InstanceLock lock(m_file);
    EXPECT_EQ(lock.acquire(), InstanceLock::Result::Acquired);
}

TEST_F(InstanceLockTest, isMadeOwnerOnlyAndRefusesALinkInItsPlace)
{
    {
        InstanceLock lock(m_file);
        ASSERT_EQ(lock.acquire(), InstanceLock::Result::Acquired);
        EXPECT_EQ(fs::status(m_file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    }
    const fs::path link = m_prefix.path() / "linked.lock";
    fs::create_symlink(m_file, link);
    InstanceLock linked(link);
    // Unavailable and not HeldElsewhere: the link itself is refused, though its target is an
    // ordinary lock file.
    EXPECT_EQ(linked.acquire(), InstanceLock::Result::Unavailable);
}
