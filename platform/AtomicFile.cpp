#include "platform/AtomicFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileDescriptor.h"
#include "platform/FileError.h"
#include "platform/FileLock.h"
#include "platform/RegularFile.h"

namespace korvale::platform {

namespace {

namespace fs = std::filesystem;

// What a change of several files records before its first rename; the pairs follow, each name
// ended by a NUL, which no path holds.
constexpr std::string_view kIntentHeader = "Korvale replacement 1\n";
constexpr std::size_t kIntentLimit = 64 * 1024;

// A name no other writer, in this process or another, comes up with.
std::string uniqueSuffix()
{
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937_64 random{std::random_device{}()};
    return std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + std::to_string(random() & 0xFFFFFFu);
}

fs::path withSuffix(const fs::path& file, std::string_view suffix)
{
    fs::path named = file;
    named += suffix;
    return named;
}

// Opens a fresh temporary file next to `file`; O_EXCL with an unguessable name, so the umask
// applies to the mode as it would for the file itself.
int createTemporary(const std::filesystem::path& file, mode_t mode, std::filesystem::path& temporary)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = withSuffix(file, ".tmp-" + uniqueSuffix());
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

std::error_code systemError(int reason = errno)
{
    return {reason, std::generic_category()};
}

// The file a path names, as every writer and reader of it spells it in a change's records.
fs::path targetOf(const fs::path& linkOrFile)
{
    std::error_code ignored;
    const fs::path followed = followLinks(linkOrFile);
    const fs::path absolute = fs::absolute(followed, ignored);
    return absolute.empty() ? followed : absolute.lexically_normal();
}

// Writes `content` into a new file that then takes the place of `file`, synced but with the
// folder left to the caller. The temporary is named as `owner`'s, beside it, so the next writer of
// `owner` removes one that a killed writer left.
std::error_code writeWhole(const fs::path& file, const fs::path& owner, mode_t mode, std::string_view content)
{
    fs::path temporary;
    FileDescriptor out(createTemporary(owner, mode, temporary));
    if (!out.isValid())
        return systemError();
    if (::fchmod(out.get(), mode) != 0 || !out.writeAll(content) || ::fsync(out.get()) != 0
        || ::close(out.release()) != 0 || ::rename(temporary.c_str(), file.c_str()) != 0) {
        const std::error_code error = systemError();
        ::unlink(temporary.c_str());
        return error;
    }
    return {};
}

// Completes the change of several files that `file`'s pending note points at, when its writer was
// killed after committing it. Called under `file`'s lock: that writer held every lock of the
// change until it was done, so a note found now was left by one that is gone. Renaming another
// file's temporary without its lock is safe: each holder of that lock tries the same rename before
// it reads, so the temporary is consumed before anyone reads the file it replaces.
std::error_code finishPendingLocked(const fs::path& file)
{
    const fs::path note = withSuffix(file, ".pending");
    FileDescriptor noteFd(openRegular(note));
    if (!noteFd.isValid())
        return errno == ENOENT ? std::error_code() : systemError();
    const std::optional<std::string> where = noteFd.readAll(PATH_MAX);
    if (!where)
        return systemError();
    const fs::path intent(*where);
    FileDescriptor intentFd(openRegular(intent));
    if (intentFd.isValid()) {
        const std::optional<std::string> record = intentFd.readAll(kIntentLimit);
        if (!record)
            return systemError();
        std::vector<std::pair<fs::path, fs::path>> pairs;
        bool includesFile = false;
        if (std::string_view(*record).starts_with(kIntentHeader)) {
            std::string_view rest = std::string_view(*record).substr(kIntentHeader.size());
            while (!rest.empty()) {
                const std::size_t targetEnd = rest.find('\0');
                const std::size_t temporaryEnd =
                    targetEnd == std::string_view::npos ? targetEnd : rest.find('\0', targetEnd + 1);
                if (temporaryEnd == std::string_view::npos)
                    break;
                pairs.emplace_back(std::string(rest.substr(0, targetEnd)),
                                   std::string(rest.substr(targetEnd + 1, temporaryEnd - targetEnd - 1)));
                includesFile = includesFile || pairs.back().first == file;
                rest.remove_prefix(temporaryEnd + 1);
            }
        }
        // Only what a writer of ours records is carried out: each file's own temporary beside it,
        // the intent beside one of them, so a planted record can rename nothing anywhere else.
        const auto besides = [](const fs::path& other, const fs::path& target, std::string_view kind) {
            return other.parent_path() == target.parent_path()
                   && other.filename().string().starts_with(target.filename().string() + std::string(kind));
        };
        const bool ours = std::all_of(pairs.begin(), pairs.end(),
                                      [&](const auto& pair) { return besides(pair.second, pair.first, ".tmp-"); })
                          && std::any_of(pairs.begin(), pairs.end(),
                                         [&](const auto& pair) { return besides(intent, pair.first, ".intent-"); });
        if (includesFile && ours) {
            for (const auto& [target, temporary] : pairs) {
                if (::rename(temporary.c_str(), target.c_str()) != 0 && errno != ENOENT)
                    return systemError();
            }
            for (const auto& entry : pairs)
                syncFolder(entry.first.parent_path());
            ::unlink(intent.c_str());
            syncFolder(intent.parent_path());
        }
    } else if (errno != ENOENT) {
        return systemError();
    }
    ::unlink(note.c_str());
    return {};
}

// Opens and locks `<file>.lock`, waiting a bounded time for another holder.
std::error_code lockFile(const fs::path& file, mode_t mode, FileDescriptor& lock)
{
    std::error_code error;
    // The lock file is never removed: removing it would let two writers lock different inodes.
    lock.reset(RegularFile::open(withSuffix(file, ".lock"), O_RDONLY | O_CREAT, mode, error));
    if (!lock.isValid())
        return error;
    return FileLock::lockExclusive(lock.get());
}

// Completes a change of several files that included `file` and whose writer was killed part-way.
void finishPending(const fs::path& linkOrFile)
{
    // Every read passes here: the usual answer, no note, costs two lstat calls.
    struct stat info {};
    if (::lstat(withSuffix(followLinks(linkOrFile), ".pending").c_str(), &info) != 0)
        return;
    const fs::path file = targetOf(linkOrFile);
    FileDescriptor lock;
    if (!lockFile(file, 0600, lock))
        finishPendingLocked(file);
}

} // namespace

void AtomicFile::setStepHook(StepHook hook)
{
    stepHook.store(hook);
}

std::optional<std::string> AtomicFile::read(const std::filesystem::path& file)
{
    finishPending(file);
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

bool AtomicFile::update(const std::filesystem::path& file, mode_t newFileMode, const Change& change,
                        std::error_code& error)
{
    const std::optional<Failure> failure =
        updateTogether({{file, newFileMode, [&change](const std::optional<std::string>& current, std::error_code&) {
                             return change(current);
                         }}});
    error = failure ? failure->error : std::error_code();
    return !failure;
}

std::optional<AtomicFile::Failure> AtomicFile::updateTogether(const std::vector<Update>& updates)
{
    struct Plan {
        fs::path given;
        fs::path file;
        mode_t newFileMode = 0;
        std::vector<const decltype(Update::change)*> changes;
        FileDescriptor lock;
        std::optional<std::string> current;
        mode_t mode = 0;
        std::optional<std::string> replacement;
        fs::path temporary;
        bool replaced = false;
    };
    std::vector<Plan> plans;
    plans.reserve(updates.size());
    for (const Update& update : updates) {
        if (update.file.empty() || !update.file.has_filename())
            return Failure{update.file, systemError(EINVAL)};
        // A link (an editor's or an administrator's) stays a link: its target is what gets replaced.
        const fs::path file = targetOf(update.file);
        auto plan = std::find_if(plans.begin(), plans.end(), [&](const Plan& p) { return p.file == file; });
        if (plan == plans.end()) {
            plan = plans.emplace(plans.end());
            plan->given = update.file;
            plan->file = file;
            plan->newFileMode = update.newFileMode;
        }
        plan->changes.push_back(&update.change);
    }

    // Locks are taken in one order by every writer, so two changes of the same files never wait
    // for each other. Closing them when this call returns releases them.
    std::vector<Plan*> lockOrder;
    for (Plan& plan : plans)
        lockOrder.push_back(&plan);
    std::sort(lockOrder.begin(), lockOrder.end(), [](const Plan* a, const Plan* b) { return a->file < b->file; });
    for (Plan* plan : lockOrder) {
        if (const std::error_code error = lockFile(plan->file, plan->newFileMode, plan->lock)) {
            // A FIFO or a device in the lock's place is what the user must remove: name it.
            const bool lockIsNoFile = error == FileError::NotARegularFile;
            return Failure{lockIsNoFile ? withSuffix(plan->file, ".lock") : plan->given, error};
        }
    }

    std::vector<Plan*> changing;
    for (Plan& plan : plans) {
        if (const std::error_code error = finishPendingLocked(plan.file))
            return Failure{plan.given, error};
        removeLeftovers(plan.file);
        plan.mode = plan.newFileMode;
        std::error_code error;
        FileDescriptor existing(RegularFile::open(plan.file, O_RDONLY, 0, error));
        if (existing.isValid()) {
            struct stat info {};
            if (::fstat(existing.get(), &info) != 0)
                return Failure{plan.given, systemError()};
            plan.mode = info.st_mode & 07777;
            if (static_cast<std::uintmax_t>(info.st_size) > kMaxSize)
                return Failure{plan.given, systemError(EFBIG)};
            plan.current = existing.readAll(kMaxSize);
            // A file that exists but cannot be read must not be replaced by what we would make of nothing.
            if (!plan.current)
                return Failure{plan.given, systemError()};
        } else if (error != std::errc::no_such_file_or_directory) {
            return Failure{plan.given, error};
        }
        std::optional<std::string> text = plan.current;
        bool changed = false;
        for (const auto* change : plan.changes) {
            std::error_code refusal;
            std::optional<std::string> next = (*change)(text, refusal);
            if (refusal)
                return Failure{plan.given, refusal};
            if (next) {
                text = std::move(next);
                changed = true;
            }
        }
        if (!changed)
            continue;
        // A file we could not read back is not written.
        if (text->size() > kMaxSize)
            return Failure{plan.given, systemError(EFBIG)};
        // A file that grants no write is read-only, as Windows' attribute is, for root as well;
        // for anyone else the system decides as it would for a write in place.
        if (plan.current
            && ((plan.mode & 0222) == 0 || ::faccessat(AT_FDCWD, plan.file.c_str(), W_OK, AT_EACCESS) != 0))
            return Failure{plan.given, systemError((plan.mode & 0222) == 0 ? EACCES : errno)};
        plan.replacement = std::move(text);
        changing.push_back(&plan);
    }
    if (changing.empty())
        return std::nullopt;

    const auto removeTemporaries = [&changing] {
        for (Plan* plan : changing) {
            if (!plan->temporary.empty() && !plan->replaced)
                ::unlink(plan->temporary.c_str());
        }
    };
    for (Plan* plan : changing) {
        FileDescriptor out(createTemporary(plan->file, plan->mode, plan->temporary));
        if (!out.isValid()) {
            const std::error_code error = systemError();
            plan->temporary.clear();
            removeTemporaries();
            return Failure{plan->given, error};
        }
        reached(Step::TemporaryCreated, plan->file);
        const bool written = (!plan->current || ::fchmod(out.get(), plan->mode) == 0)
                             && out.writeAll(*plan->replacement) && ::fsync(out.get()) == 0
                             && ::close(out.release()) == 0;
        if (!written) {
            const std::error_code error = systemError();
            removeTemporaries();
            return Failure{plan->given, error};
        }
        reached(Step::TemporaryWritten, plan->file);
    }

    if (changing.size() == 1) {
        Plan* plan = changing.front();
        if (::rename(plan->temporary.c_str(), plan->file.c_str()) != 0) {
            const std::error_code error = systemError();
            removeTemporaries();
            return Failure{plan->given, error};
        }
        reached(Step::Renamed, plan->file);
        syncFolder(plan->file.parent_path());
        reached(Step::FolderSynced, plan->file);
        return std::nullopt;
    }

    // Several files: each notes where the change's intent will be, then the intent is written in
    // one rename. From then on the change is made: whoever meets a note completes it.
    const fs::path& first = changing.front()->file;
    const fs::path intent = withSuffix(first, ".intent-" + uniqueSuffix());
    std::string record(kIntentHeader);
    for (const Plan* plan : changing) {
        record += plan->file.string() + '\0' + plan->temporary.string() + '\0';
    }
    const auto removeNotes = [&changing] {
        for (const Plan* plan : changing)
            ::unlink(withSuffix(plan->file, ".pending").c_str());
    };
    for (Plan* plan : changing) {
        if (const std::error_code error =
                writeWhole(withSuffix(plan->file, ".pending"), plan->file, 0600, intent.string())) {
            removeNotes();
            removeTemporaries();
            return Failure{plan->given, error};
        }
        reached(Step::PendingNoted, plan->file);
    }
    for (const Plan* plan : changing)
        syncFolder(plan->file.parent_path());
    if (const std::error_code error = writeWhole(intent, first, 0600, record)) {
        removeNotes();
        removeTemporaries();
        return Failure{changing.front()->given, error};
    }
    syncFolder(first.parent_path());
    reached(Step::Committed, first);

    for (Plan* plan : changing) {
        if (::rename(plan->temporary.c_str(), plan->file.c_str()) != 0) {
            const std::error_code error = systemError();
            // Put back what was replaced, byte for byte; should that fail too, the intent stays
            // and the next reader or writer completes the change instead.
            bool restored = true;
            for (const Plan* done : changing) {
                if (!done->replaced)
                    continue;
                if (done->current)
                    restored = !writeWhole(done->file, done->file, done->mode, *done->current) && restored;
                else
                    restored = ::unlink(done->file.c_str()) == 0 && restored;
                syncFolder(done->file.parent_path());
            }
            if (restored) {
                removeTemporaries();
                ::unlink(intent.c_str());
                syncFolder(first.parent_path());
                removeNotes();
            }
            return Failure{plan->given, error};
        }
        plan->replaced = true;
        reached(Step::Renamed, plan->file);
        syncFolder(plan->file.parent_path());
        reached(Step::FolderSynced, plan->file);
    }
    ::unlink(intent.c_str());
    syncFolder(first.parent_path());
    reached(Step::Finished, first);
    removeNotes();
    return std::nullopt;
}

} // namespace korvale::platform
