#include "platform/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <random>
#include <string_view>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileDescriptor.h"

namespace platform {

namespace {

// Opens a fresh temporary file next to `file`; O_EXCL with an unguessable name, so the umask
// applies to the mode as it would for the file itself.
int createTemporary(const std::filesystem::path& file, mode_t mode, std::filesystem::path& temporary)
{
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = file;
        temporary += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-"
                     + std::to_string(random() & 0xFFFFFFu);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

void syncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

std::optional<std::string> AtomicFile::read(const std::filesystem::path& file)
{
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return std::nullopt;
    return fd.readAll();
}

bool AtomicFile::update(const std::filesystem::path& file, mode_t newFileMode, const Change& change)
{
    if (file.empty() || !file.has_filename())
        return false;
    std::filesystem::path lockPath = file;
    lockPath += ".lock";
    // The lock file is never removed: removing it would let two writers lock different inodes.
    // Closing it when this call returns releases the lock.
    FileDescriptor lock(::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, newFileMode));
    if (lock.get() < 0)
        return false;
    while (::flock(lock.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return false;
    }

    std::optional<std::string> current;
    mode_t mode = newFileMode;
    {
        FileDescriptor existing(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
        if (existing.get() >= 0) {
            struct stat info {};
            if (::fstat(existing.get(), &info) != 0)
                return false;
            mode = info.st_mode & 07777;
            current = existing.readAll();
            // A file that exists but cannot be read must not be replaced by what we would make of nothing.
            if (!current)
                return false;
        } else if (errno != ENOENT) {
            return false;
        }
    }

    const std::optional<std::string> replacement = change(current);
    if (!replacement)
        return true;

    std::filesystem::path temporary;
    FileDescriptor out(createTemporary(file, mode, temporary));
    if (out.get() < 0)
        return false;
    const bool written = (!current || ::fchmod(out.get(), mode) == 0) && out.writeAll(*replacement)
                         && ::fsync(out.get()) == 0 && ::close(out.release()) == 0;
    if (!written || ::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(file.parent_path());
    return true;
}

} // namespace platform
