/*
 * Moves the calling thread into a fresh network namespace and then brings that namespace's
 * loopback up, reporting which of the two steps failed. Root gets by with a single unshare; other
 * users go through a user namespace in which their own id is mapped to root. The helpers work on
 * stack buffers and system calls, with no allocation, so that a forked child can run them.
 */
#include "tests/support/PrivateNetwork.h"

#include <cstring>

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvale::testsupport {

namespace {

bool writeText(const char* path, const char* text) noexcept
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const auto length = static_cast<ssize_t>(std::strlen(text));
    // A short write counts as a failure, since the kernel takes an id map in one write.
    const bool written = ::write(fd, text, static_cast<std::size_t>(length)) == length;
    ::close(fd);
    return written;
}

// "0 <id> 1": the one id, mapped to root inside the namespace; no allocation after a fork.
void idMap(char (&text)[32], unsigned id) noexcept
{
    char digits[16];
    int count = 0;
    // Digits come out lowest first and are copied back in reverse; do-while gives id 0 its one
    // digit. Id 1000 yields "0 1000 1".
    do {
        digits[count++] = static_cast<char>('0' + id % 10);
        id /= 10;
    } while (id != 0);
    int at = 0;
    text[at++] = '0';
    text[at++] = ' ';
    while (count > 0)
        text[at++] = digits[--count];
    text[at++] = ' ';
    text[at++] = '1';
    text[at] = '\0';
}

bool enterNamespace() noexcept
{
    if (::unshare(CLONE_NEWNET) == 0)
        return true;
    char uidMap[32];
    char gidMap[32];
    // Both ids are read before unshare, because an unmapped user namespace reports the overflow id
    // instead.
    idMap(uidMap, ::getuid());
    idMap(gidMap, ::getgid());
    // Without privilege, setgroups must be denied before the kernel accepts a gid map.
    return ::unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0 && writeText("/proc/self/setgroups", "deny")
           && writeText("/proc/self/uid_map", uidMap) && writeText("/proc/self/gid_map", gidMap);
}

bool bringLoopbackUp() noexcept
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ifreq request{};
    std::memcpy(request.ifr_name, "lo", 3);
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    if (up) {
        // Adds IFF_UP to the flags just read, so the others stay as they are.
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        up = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    }
    ::close(fd);
    return up;
}

} // namespace

PrivateNetworkFailure enterPrivateNetwork() noexcept
{
    if (!enterNamespace())
        return PrivateNetworkFailure::NoNamespace;
    return bringLoopbackUp() ? PrivateNetworkFailure::None : PrivateNetworkFailure::NoLoopback;
}

const char* describe(PrivateNetworkFailure failure) noexcept
{
    switch (failure) {
    case PrivateNetworkFailure::None:
        return "";
    case PrivateNetworkFailure::NoNamespace:
        return "no network namespace can be made here (needs root or unprivileged user namespaces)";
    case PrivateNetworkFailure::NoLoopback:
        return "the loopback interface of the new network namespace cannot be brought up";
    }
    return "";
}

} // namespace korvale::testsupport
