#pragma once

#include <string>

namespace korvale::platform {

/// A child that ends with the process that started it, even when that process is killed: the
/// parent puts environmentEntry() into the child's environment and the child calls follow() first
/// thing. A program started without the entry (by hand, from a shell) runs as it always did.
class ParentLink final {
public:
    ParentLink() = delete;

    /// The variable that names the parent's process id.
    static constexpr const char* Variable = "KORVALE_PARENT";

    /// "KORVALE_PARENT=<id of the calling process>", for SpawnOptions::environment.
    static std::string environmentEntry();

    /// In the child: when the variable names a parent, has the kernel kill this process when that
    /// parent ends and removes the variable (nothing this process starts inherits it). False when
    /// the parent named has already gone, so the caller ends at once.
    static bool follow();
};

} // namespace korvale::platform
