#include "platform/RegularFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileError.h"

namespace korvale::platform {

int RegularFile::open(const std::filesystem::path& file, int flags, mode_t mode, std::error_code& error)
{
    error.clear();
    // Without O_NONBLOCK opening a FIFO waits for its other end, for ever if none comes.
    const int fd = ::open(file.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0) {
        // A FIFO that nobody reads refuses a writer with ENXIO: it is no file all the same.
        error = errno == ENXIO ? make_error_code(FileError::NotARegularFile)
                               : std::error_code(errno, std::generic_category());
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? std::error_code(EISDIR, std::generic_category())
                                      : make_error_code(FileError::NotARegularFile);
        ::close(fd);
        return -1;
    }
    // Regular files ignore the flag, but a descriptor handed on should not surprise its user.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace korvale::platform
