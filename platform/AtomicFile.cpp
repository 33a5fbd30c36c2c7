#include "platform/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <random>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileDescriptor.h"

namespace korvale::platform {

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

std::atomic<AtomicFile::StepHook> stepHook{nullptr};

void reached(AtomicFile::Step step, const std::filesystem::path& file)
{
    if (const AtomicFile::StepHook hook = stepHook.load())
        hook(step, file);
}

// The file a path names once its symbolic links are followed; a dangling link gives the path its
// last link points at, so a write creates the target. A loop is left to open() to report.
std::filesystem::path followLinks(const std::filesystem::path& file)
{
    std::filesystem::path current = file;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), target, sizeof target);
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target)
            return current;
        const std::filesystem::path next(std::string(target, static_cast<std::size_t>(length)));
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return current;
}

// Removes the temporary files of `file` that an earlier writer left behind when it was killed
// between creating and renaming one. Called under the lock: no live writer has one open.
void removeLeftovers(const std::filesystem::path& file)
{
    const std::string prefix = file.filename().string() + ".tmp-";
    const std::filesystem::path folder = file.parent_path();
    DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!listing)
        return;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix))
            continue;
        struct stat info {};
        if (::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            ::unlinkat(::dirfd(listing), entry->d_name, 0);
    }
    ::closedir(listing);
}

// Opens an existing file for reading without blocking on a FIFO; -1 with errno set when it cannot
// be opened, is no regular file or is too large to read.
int openRegular(const std::filesystem::path& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int reason = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        errno = reason;
        return -1;
    }
    if (static_cast<std::uintmax_t>(info.st_size) > AtomicFile::kMaxSize) {
        ::close(fd);
        errno = EFBIG;
        return -1;
    }
    return fd;
}

} // namespace

void AtomicFile::setStepHook(StepHook hook)
{
    stepHook.store(hook);
}

std::optional<std::string> AtomicFile::read(const std::filesystem::path& file)
{
    FileDescriptor fd(openRegular(file));
    if (fd.get() < 0)
        return std::nullopt;
    return fd.readAll(kMaxSize);
}

bool AtomicFile::update(const std::filesystem::path& file, mode_t newFileMode, const Change& change)
{
    std::error_code error;
    return update(file, newFileMode, change, error);
}

bool AtomicFile::update(const std::filesystem::path& linkOrFile, mode_t newFileMode, const Change& change,
                        std::error_code& error)
{
    error.clear();
    const auto fail = [&error](int reason = errno) {
        error = std::error_code(reason, std::generic_category());
        return false;
    };
    if (linkOrFile.empty() || !linkOrFile.has_filename())
        return fail(EINVAL);
    // A link (an editor's or an administrator's) stays a link: its target is what gets replaced.
    const std::filesystem::path file = followLinks(linkOrFile);
    std::filesystem::path lockPath = file;
    lockPath += ".lock";
    // The lock file is never removed: removing it would let two writers lock different inodes.
    // Closing it when this call returns releases the lock.
    FileDescriptor lock(::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, newFileMode));
    if (lock.get() < 0)
        return fail();
    while (::flock(lock.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return fail();
    }
    removeLeftovers(file);

    std::optional<std::string> current;
    mode_t mode = newFileMode;
    {
        FileDescriptor existing(openRegular(file));
        if (existing.get() >= 0) {
            struct stat info {};
            if (::fstat(existing.get(), &info) != 0)
                return fail();
            mode = info.st_mode & 07777;
            current = existing.readAll(kMaxSize);
            // A file that exists but cannot be read must not be replaced by what we would make of nothing.
            if (!current)
                return fail();
        } else if (errno != ENOENT) {
            return fail();
        }
    }

    const std::optional<std::string> replacement = change(current);
    if (!replacement)
        return true;
    // A file we could not read back is not written.
    if (replacement->size() > kMaxSize)
        return fail(EFBIG);

    std::filesystem::path temporary;
    FileDescriptor out(createTemporary(file, mode, temporary));
    if (out.get() < 0)
        return fail();
    reached(Step::TemporaryCreated, file);
    const bool written = (!current || ::fchmod(out.get(), mode) == 0) && out.writeAll(*replacement)
                         && ::fsync(out.get()) == 0 && ::close(out.release()) == 0;
    if (written)
        reached(Step::TemporaryWritten, file);
    if (!written || ::rename(temporary.c_str(), file.c_str()) != 0) {
        const int reason = errno;
        ::unlink(temporary.c_str());
        return fail(reason);
    }
    reached(Step::Renamed, file);
    syncFolder(file.parent_path());
    reached(Step::FolderSynced, file);
    return true;
}

} // namespace korvale::platform
