#pragma once

namespace korvale::testsupport {

/// Why a private network could not be entered.
enum class PrivateNetworkFailure { None, NoNamespace, NoLoopback };

/// Moves the calling thread into a network namespace of its own (through a user namespace where
/// root is not at hand) and brings its loopback up, so no other program's sockets or echo
/// replies meet the test's. Only system calls: a forked child of a threaded test may call it.
PrivateNetworkFailure enterPrivateNetwork() noexcept;

/// A sentence for a failure of enterPrivateNetwork.
const char* describe(PrivateNetworkFailure failure) noexcept;

} // namespace korvale::testsupport
