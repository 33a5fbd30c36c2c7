#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/IcmpEcho.h"

// One attempt of the network-address test: resolve the host to IPv4 addresses and send one echo
// request to the first of them.
namespace korvale::agent::modPing {

/// The echo reply record: the fields of the reply plus room for 250 bytes of echoed data.
using ICMP_ECHO_REPLY = platform::IcmpEcho::Reply;

/// The payload of every echo request, sent as 21 8-bit characters without a terminator.
inline constexpr std::string_view EchoPayload = "Ping me baby, ping me";
/// How long one attempt waits for its answer.
inline constexpr std::int32_t EchoTimeoutMilliseconds = 500;

/// One echo request to the first IPv4 address of Host: 0 when it answered, the reply's status
/// when it did not, -1 when nothing was sent (unresolvable, no address, invalid address, no ICMP).
std::int32_t Ping(std::string_view Host, ICMP_ECHO_REPLY& Echo, bool Initialise);

/// Fills Addresses with an empty element 0 followed by the host's IPv4 addresses in dotted form;
/// false (and only element 0) when the name cannot be resolved.
bool GetHostAddresses(std::string_view Name, std::vector<std::string>& Addresses);

/// Starts the socket layer asking for version 1.1; true when it is usable.
bool SocketsInitialize();

/// Stops the socket layer once; a stop without a matching start shows the layer's error message.
void SocketsCleanup();

/// The high byte of a 16-bit word.
std::int32_t HiByte(std::int32_t w);

/// The low byte of a 16-bit word.
std::int32_t LoByte(std::int32_t w);

} // namespace korvale::agent::modPing
