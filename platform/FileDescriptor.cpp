/*
 * Keeps a POSIX descriptor with a single owner and moves whole contents through it. Moves, release
 * and reset all swap the stored number in one step, so a descriptor handed on is no longer closed
 * here. Reading and writing start at the descriptor's current offset and leave it open.
 */
#include "platform/FileDescriptor.h"

#include <cerrno>
#include <utility>

#include <unistd.h>

namespace korvale::platform {

FileDescriptor::~FileDescriptor()
{
    reset();
}

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept
    : m_fd(other.release())
{
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other)
        reset(other.release());
    return *this;
}

int FileDescriptor::release() noexcept
{
    return std::exchange(m_fd, -1);
}

bool FileDescriptor::reset(int fd) noexcept
{
    const int previous = std::exchange(m_fd, fd);
    // Linux releases the descriptor even when close() fails, so it is never retried.
    return previous < 0 || ::close(previous) == 0;
}

std::optional<std::string> FileDescriptor::readAll(std::size_t limit) const
{
    std::string content;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            return content;
        // Comparing with the room left avoids an overflowing sum, and content never exceeds limit:
        // with limit 10 and 8 bytes held, a read of 3 fails since only 2 fit.
        if (static_cast<std::size_t>(got) > limit - content.size()) {
            errno = EFBIG;
            return std::nullopt;
        }
        content.append(buffer, static_cast<std::size_t>(got));
    }
}

bool FileDescriptor::writeAll(std::string_view data) const
{
    while (!data.empty()) {
        const ssize_t written = ::write(m_fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A short write of 4 out of 10 bytes leaves the last 6 for the next round.
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace korvale::platform
