#pragma once

#include <cstdint>

namespace korvale::platform {

/// The registry's root keys, with the values Windows gives their handles.
enum class RootKey : std::uint32_t {
    ClassesRoot = 0x80000000u,
    CurrentUser = 0x80000001u,
    LocalMachine = 0x80000002u,
    Users = 0x80000003u,
};

} // namespace korvale::platform
