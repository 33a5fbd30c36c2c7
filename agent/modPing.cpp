#include "agent/modPing.h"

#include <chrono>

#include <sys/resource.h>

#include "platform/HostResolver.h"
#include "platform/MessageBox.h"

namespace korvale::agent::modPing {

namespace {

constexpr std::int32_t RequestedVersion = 0x0101;

// POSIX sockets need no start-up; the count keeps the layer's start/stop pairing, so a stop
// without a start still fails as it would there (the agent always pairs them).
int g_startCount = 0;

// The layer's "maximum number of sockets": as many descriptors as the process may open.
long maximumSockets()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    return limit.rlim_cur == RLIM_INFINITY ? 1L << 20 : static_cast<long>(limit.rlim_cur);
}

} // namespace

std::int32_t Ping(std::string_view Host, ICMP_ECHO_REPLY& Echo, bool Initialise)
{
    if (Initialise)
        SocketsInitialize();
    std::int32_t result = -1;
    std::vector<std::string> addresses;
    if (GetHostAddresses(Host, addresses) && addresses.size() > 1) {
        // Only the first address is tried; the invalid-address value also keeps broadcast away.
        const std::uint32_t address = platform::HostResolver::inetAddr(addresses[1]);
        if (address != platform::HostResolver::InvalidAddress) {
            platform::IcmpEcho handle;
            if (handle.isOpen()) {
                handle.send(address, EchoPayload, Echo, std::chrono::milliseconds(EchoTimeoutMilliseconds));
                result = static_cast<std::int32_t>(Echo.status);
            }
        }
    }
    if (Initialise)
        SocketsCleanup();
    return result;
}

bool GetHostAddresses(std::string_view Name, std::vector<std::string>& Addresses)
{
    Addresses.assign(1, std::string());
    auto resolved = platform::HostResolver::resolveIpv4(Name);
    if (!resolved)
        return false;
    Addresses.insert(Addresses.end(), resolved->begin(), resolved->end());
    return true;
}

bool SocketsInitialize()
{
    ++g_startCount;
    // The layer grants the version asked for; the checks stay so the reading matches the request.
    const std::int32_t grantedVersion = RequestedVersion;
    const std::int32_t major = LoByte(grantedVersion);
    const std::int32_t minor = HiByte(grantedVersion);
    if (major < 1 || (major == 1 && minor < 1))
        return false;
    return maximumSockets() > 0;
}

void SocketsCleanup()
{
    if (g_startCount == 0) {
        platform::MessageBox::show("Windows Sockets error occurred in Cleanup.", platform::MessageBox::Exclamation);
        return;
    }
    --g_startCount;
}

std::int32_t HiByte(std::int32_t w)
{
    return (w / 256) & 255;
}

std::int32_t LoByte(std::int32_t w)
{
    return w & 255;
}

} // namespace korvale::agent::modPing
