#include "platform/FileDescriptor.h"

#include <utility>

#include <unistd.h>

namespace platform {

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

} // namespace platform
