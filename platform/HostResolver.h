#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvale::platform {

/// IPv4 name resolution as the program's Windows sockets calls expect it (gethostbyname, inet_addr).
class HostResolver final {
public:
    HostResolver() = delete;

    /// The invalid-address value of inetAddr (all bits set, so also 255.255.255.255).
    static constexpr std::uint32_t InvalidAddress = 0xFFFFFFFFu;

    /// IPv4 addresses of a host name or dotted address as dotted-decimal texts, in resolver order
    /// without duplicates; nothing when the name cannot be resolved (an empty name included).
    static std::optional<std::vector<std::string>> resolveIpv4(std::string_view name);

    /// Numeric IPv4 address (network byte order) of a dotted text in any inet_addr form;
    /// InvalidAddress when the text is not an address.
    static std::uint32_t inetAddr(std::string_view dotted);
};

} // namespace korvale::platform
