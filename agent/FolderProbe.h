#pragma once

#include <chrono>
#include <string_view>

#include "platform/FileDescriptor.h"

namespace korvale::agent {

/// The folder and drive tests' check, run in a short-lived child process.
///
/// A folder on a network mount whose server has gone can leave the stat() of it waiting in the
/// kernel: NFS and CIFS waits are mostly killable (TASK_KILLABLE), but a thread in uninterruptible
/// sleep keeps its whole process from exiting, SIGKILL included. The agent's own threads therefore
/// never enter that call: a forked child makes it and only the child can hang. The agent waits a
/// bounded time, counts a check that does not finish as a failed attempt, and waits on the same
/// child again at the next attempt instead of piling up new ones.
class FolderProbe final {
public:
    /// How long one check may take before the attempt counts as failed.
    static constexpr std::chrono::milliseconds DefaultLimit{5000};

    explicit FolderProbe(std::chrono::milliseconds limit = DefaultLimit);
    /// Kills a check still running, without waiting for it.
    ~FolderProbe();
    FolderProbe(const FolderProbe&) = delete;
    FolderProbe& operator=(const FolderProbe&) = delete;

    /// True when FolderHelper.FolderExists(path) is true; false when it is false, when the check
    /// cannot be started, or when it does not finish within the limit.
    bool FolderExists(std::string_view path);

private:
    bool start(std::string_view path);
    // The finished check's answer, or nothing when it is still running at the deadline.
    int waitForChild(std::chrono::steady_clock::time_point deadline);
    void forgetChild();

    std::chrono::milliseconds m_limit;
    int m_child = -1;
    platform::FileDescriptor m_childDescriptor;
};

} // namespace korvale::agent
