#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvale::platform {

/// Owns one POSIX file descriptor and closes it when the owner goes; -1 stands for none.
class FileDescriptor final {
public:
    FileDescriptor() = default;
    /// Takes ownership of fd; a negative value owns nothing.
    explicit FileDescriptor(int fd) noexcept
        : m_fd(fd)
    {
    }
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    /// The descriptor, still owned; -1 when there is none.
    int get() const noexcept { return m_fd; }
    /// True when a descriptor is owned.
    bool isValid() const noexcept { return m_fd >= 0; }
    /// Gives the descriptor up without closing it; the caller owns it from now on.
    int release() noexcept;
    /// Reads to the end of the file; nothing on a read error or when it holds more than limit bytes
    /// (errno EFBIG).
    std::optional<std::string> readAll(std::size_t limit = std::string::npos) const;
    /// Writes all of data, going on after short writes and interruptions; false on an error.
    bool writeAll(std::string_view data) const;
    /// Closes the owned descriptor and owns fd instead; false when that close reported an error.
    bool reset(int fd = -1) noexcept;

private:
    int m_fd = -1;
};

} // namespace korvale::platform
