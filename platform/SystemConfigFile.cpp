#include "platform/SystemConfigFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <random>
#include <string_view>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/FileDescriptor.h"
#include "platform/FileError.h"
#include "platform/FileLock.h"

namespace korvale::platform {

namespace fs = std::filesystem;

namespace {

using Outcome = SystemConfigFile::Outcome;

// O_NONBLOCK: opening a FIFO must not wait for a writer that never comes.
constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC;

// The folder every path is resolved in.
struct Root {
    FileDescriptor fd;
    bool system = false; // "/": plain opens do
};

Root openRoot(const fs::path& root)
{
    Root opened;
    opened.system = root.lexically_normal() == "/";
    if (!opened.system)
        opened.fd = FileDescriptor(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return opened;
}

// A path under the root, relative to it; nothing for one outside.
std::optional<fs::path> inside(const fs::path& root, const fs::path& file)
{
    const fs::path relative = file.lexically_normal().lexically_relative(root.lexically_normal());
    if (relative.empty() || *relative.begin() == "..")
        return std::nullopt;
    return relative;
}

// The kernel resolves the path with every absolute link and ".." kept inside the root.
int openIn(const Root& root, const fs::path& relative, int flags)
{
    if (root.system)
        return ::openat(AT_FDCWD, (fs::path("/") / relative).c_str(), flags);
    if (!root.fd.isValid()) {
        errno = EBADF;
        return -1;
    }
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags);
    how.resolve = RESOLVE_IN_ROOT;
    return static_cast<int>(::syscall(SYS_openat2, root.fd.get(), relative.c_str(), &how, sizeof how));
}

SystemConfigFile::Content contentOf(const FileDescriptor& fd)
{
    using State = SystemConfigFile::Content::State;
    SystemConfigFile::Content content;
    if (!fd.isValid()) {
        content.state = errno == ENOENT || errno == ENOTDIR ? State::Missing : State::Unreadable;
        return content;
    }
    struct stat info {};
    content.state = State::Unreadable;
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)
        || static_cast<std::size_t>(info.st_size) > SystemConfigFile::kMaxSize)
        return content;
    // The size is checked again while reading: the file may grow meanwhile.
    if (std::optional<std::string> text = fd.readAll(SystemConfigFile::kMaxSize)) {
        content.text = std::move(*text);
        content.state = State::Read;
    }
    return content;
}

// The folder, with any of its folders that are missing made.
FileDescriptor openFolder(const Root& root, const fs::path& relative)
{
    FileDescriptor folder(openIn(root, relative.empty() ? fs::path(".") : relative, kFolderFlags));
    if (folder.isValid() || errno != ENOENT)
        return folder;
    fs::path walked;
    for (const fs::path& part : relative) {
        const fs::path parent = walked.empty() ? fs::path(".") : walked;
        walked /= part;
        if (FileDescriptor(openIn(root, walked, kFolderFlags)).isValid())
            continue;
        const FileDescriptor above(openIn(root, parent, kFolderFlags));
        if (!above.isValid() || (::mkdirat(above.get(), part.c_str(), 0755) != 0 && errno != EEXIST))
            return FileDescriptor();
    }
    return FileDescriptor(openIn(root, relative, kFolderFlags));
}

// Where a descriptor opened under the root lies, relative to the root.
std::optional<fs::path> whereIs(const Root& root, int fd)
{
    std::error_code ec;
    const fs::path real = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    if (ec)
        return std::nullopt;
    fs::path realRoot("/");
    if (!root.system) {
        realRoot = fs::read_symlink("/proc/self/fd/" + std::to_string(root.fd.get()), ec);
        if (ec)
            return std::nullopt;
    }
    return inside(realRoot, real);
}

// The place of the file a link names, found inside the root; the path itself when no link is there.
std::optional<fs::path> followed(const Root& root, const fs::path& relative)
{
    const FileDescriptor entry(openIn(root, relative, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!entry.isValid() || ::fstat(entry.get(), &info) != 0 || !S_ISLNK(info.st_mode))
        return relative;
    const FileDescriptor target(openIn(root, relative, O_PATH | O_CLOEXEC));
    return target.isValid() ? whereIs(root, target.get()) : std::nullopt;
}

// Another program holding the folder's lock gets a short time to finish; then it is reported, as
// anyone may lock a folder he can read and hold it for ever.
Outcome lockFolder(int folder)
{
    const std::error_code error = FileLock::lockExclusive(folder, SystemConfigFile::kLockWait);
    if (!error)
        return Outcome::Done;
    return error == make_error_code(FileError::BeingChanged) ? Outcome::Busy : Outcome::Failed;
}

std::string temporaryPrefix(const std::string& name)
{
    return "." + name + ".korvale-";
}

// Removes what a writer killed between creating and renaming its temporary file left behind.
// Called under the folder's lock, so no live writer has one open.
void removeLeftovers(int folder, const std::string& name)
{
    const std::filesystem::path self = "/proc/self/fd/" + std::to_string(folder);
    std::error_code ec;
    for (fs::directory_iterator it(self, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (entry.starts_with(temporaryPrefix(name)) && it->symlink_status(ec).type() == fs::file_type::regular)
            ::unlinkat(folder, entry.c_str(), 0);
    }
}

// A hidden name that no manager's "*.conf" pattern takes up while it is being written.
FileDescriptor createTemporary(int folder, const std::string& name, mode_t mode, std::string& temporary)
{
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = temporaryPrefix(name) + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-"
                    + std::to_string(random() & 0xFFFFFFu);
        FileDescriptor fd(
            ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (fd.isValid() || errno != EEXIST)
            return fd;
    }
    return FileDescriptor();
}

} // namespace

SystemConfigFile::Content SystemConfigFile::read(const fs::path& root, const fs::path& file)
{
    const std::optional<fs::path> relative = inside(root, file);
    if (!relative)
        return {Content::State::Unreadable, {}};
    const Root opened = openRoot(root);
    return contentOf(FileDescriptor(openIn(opened, *relative, kReadFlags)));
}

bool SystemConfigFile::present(const fs::path& root, const fs::path& file)
{
    const std::optional<fs::path> relative = inside(root, file);
    return relative && FileDescriptor(openIn(openRoot(root), *relative, O_PATH | O_NOFOLLOW | O_CLOEXEC)).isValid();
}

std::vector<std::string> SystemConfigFile::fileNames(const fs::path& root, const fs::path& folder)
{
    std::vector<std::string> names;
    const std::optional<fs::path> relative = inside(root, folder);
    if (!relative)
        return names;
    const Root opened = openRoot(root);
    FileDescriptor listed(openIn(opened, *relative, kFolderFlags));
    DIR* const entries = listed.isValid() ? ::fdopendir(listed.get()) : nullptr;
    if (!entries)
        return names;
    listed.release();
    while (const dirent* entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // A link is judged by what it names inside the root.
        const FileDescriptor target(openIn(opened, *relative / name, O_PATH | O_CLOEXEC));
        struct stat info {};
        if (!target.isValid() || ::fstat(target.get(), &info) != 0 || !S_ISDIR(info.st_mode))
            names.push_back(name);
    }
    ::closedir(entries);
    return names;
}

SystemConfigFile::Outcome SystemConfigFile::update(const fs::path& root, const fs::path& file, mode_t newFileMode,
                                                   Links links, const Change& change)
{
    const std::optional<fs::path> relative = inside(root, file);
    if (!relative || !file.has_filename())
        return Outcome::Failed;
    const Root opened = openRoot(root);
    // A link stays a link: the file it names is the one edited.
    const std::optional<fs::path> target = links == Links::Follow ? followed(opened, *relative) : relative;
    if (!target || !target->has_filename() || target->filename() == "." || target->filename() == "..")
        return Outcome::Failed;
    const std::string name = target->filename().string();
    const FileDescriptor folder = openFolder(opened, target->parent_path());
    if (!folder.isValid())
        return Outcome::Failed;
    // The folder itself is the lock: it is there anyway, and no lock file is left in /etc.
    if (const Outcome locked = lockFolder(folder.get()); locked != Outcome::Done)
        return locked;

    removeLeftovers(folder.get(), name);

    struct stat info {};
    const bool entry = ::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (!entry && errno != ENOENT)
        return Outcome::Failed;
    // A link that has appeared since it was followed is left alone; one to be replaced is not read.
    const bool link = entry && S_ISLNK(info.st_mode);
    if (link && links == Links::Follow)
        return Outcome::Failed;
    const bool exists = entry && !link;
    Content content;
    if (exists) {
        content = contentOf(FileDescriptor(::openat(folder.get(), name.c_str(), kReadFlags | O_NOFOLLOW)));
        if (!content.read())
            return Outcome::Failed;
    }
    const std::optional<std::string> replacement = change(exists ? std::optional(content.text) : std::nullopt);
    if (!replacement)
        return Outcome::Done;

    std::string temporary;
    FileDescriptor out = createTemporary(folder.get(), name, exists ? (info.st_mode & 07777) : newFileMode, temporary);
    if (!out.isValid())
        return Outcome::Failed;
    if (exists && ::geteuid() == 0) [[maybe_unused]]
        const int owned = ::fchown(out.get(), info.st_uid, info.st_gid);
    const bool written = (!exists || ::fchmod(out.get(), info.st_mode & 07777) == 0) && out.writeAll(*replacement)
                         && ::fsync(out.get()) == 0 && ::close(out.release()) == 0;
    if (!written || ::renameat(folder.get(), temporary.c_str(), folder.get(), name.c_str()) != 0) {
        ::unlinkat(folder.get(), temporary.c_str(), 0);
        return Outcome::Failed;
    }
    ::fsync(folder.get());
    return Outcome::Done;
}

} // namespace korvale::platform
