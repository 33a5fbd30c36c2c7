/*
 * Turns host names and dotted texts into IPv4 addresses through getaddrinfo and inet_aton, as two
 * stateless calls that report failure by an empty optional and by InvalidAddress.
 */
#include "platform/HostResolver.h"

#include <algorithm>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace korvale::platform {

std::optional<std::vector<std::string>> HostResolver::resolveIpv4(std::string_view name)
{
    // An embedded NUL would silently resolve a shorter name.
    if (name.empty() || name.find('\0') != std::string_view::npos)
        return std::nullopt;

    addrinfo hints{};
    hints.ai_family = AF_INET;
    // One socket type, or getaddrinfo lists every address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const std::string host(name);
    if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list)
        return std::nullopt;

    std::vector<std::string> addresses;
    for (const addrinfo* entry = list; entry; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET || !entry->ai_addr)
            continue;
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
        char text[INET_ADDRSTRLEN] = {};
        if (!inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
            continue;
        if (std::find(addresses.begin(), addresses.end(), text) == addresses.end())
            addresses.emplace_back(text);
    }
    freeaddrinfo(list);
    // An empty list is never returned, so a caller that gets a value can read its first address.
    if (addresses.empty())
        return std::nullopt;
    return addresses;
}

std::uint32_t HostResolver::inetAddr(std::string_view dotted)
{
    if (dotted.find('\0') != std::string_view::npos)
        return InvalidAddress;
    const std::string text(dotted);
    in_addr address{};
    if (inet_aton(text.c_str(), &address) == 0)
        return InvalidAddress;
    return address.s_addr;
}

} // namespace korvale::platform
