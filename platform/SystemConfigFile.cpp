#include "platform/SystemConfigFile.h"

#include <atomic>
#include <cerrno>
#include <random>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileDescriptor.h"

namespace korvale::platform {

namespace fs = std::filesystem;

namespace {

SystemConfigFile::Content readAt(int folder, const char* name)
{
    using State = SystemConfigFile::Content::State;
    SystemConfigFile::Content content;
    // O_NONBLOCK: opening a FIFO must not wait for a writer that never comes.
    FileDescriptor fd(::openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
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

SystemConfigFile::Content SystemConfigFile::read(const fs::path& file)
{
    return readAt(AT_FDCWD, file.c_str());
}

bool SystemConfigFile::update(const fs::path& file, mode_t newFileMode, const Change& change)
{
    if (file.empty() || !file.has_filename())
        return false;
    // A link stays a link: the file it names is the one edited.
    fs::path target = file;
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(file, ec))) {
        target = fs::canonical(file, ec);
        if (ec)
            return false;
    }
    const fs::path folderPath = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const std::string name = target.filename().string();
    FileDescriptor folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isValid())
        return false;
    // The folder itself is the lock: it is there anyway, and no lock file is left in /etc.
    while (::flock(folder.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return false;
    }

    removeLeftovers(folder.get(), name);

    const Content content = readAt(folder.get(), name.c_str());
    if (content.state == Content::State::Unreadable)
        return false;
    struct stat info {};
    const bool exists = content.read() && ::fstatat(folder.get(), name.c_str(), &info, 0) == 0;
    const std::optional<std::string> replacement = change(exists ? std::optional(content.text) : std::nullopt);
    if (!replacement)
        return true;

    std::string temporary;
    FileDescriptor out = createTemporary(folder.get(), name, exists ? (info.st_mode & 07777) : newFileMode, temporary);
    if (!out.isValid())
        return false;
    if (exists && ::geteuid() == 0) [[maybe_unused]]
        const int owned = ::fchown(out.get(), info.st_uid, info.st_gid);
    const bool written = (!exists || ::fchmod(out.get(), info.st_mode & 07777) == 0) && out.writeAll(*replacement)
                         && ::fsync(out.get()) == 0 && ::close(out.release()) == 0;
    if (!written || ::renameat(folder.get(), temporary.c_str(), folder.get(), name.c_str()) != 0) {
        ::unlinkat(folder.get(), temporary.c_str(), 0);
        return false;
    }
    ::fsync(folder.get());
    return true;
}

} // namespace korvale::platform
