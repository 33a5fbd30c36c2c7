#pragma once

#include <filesystem>

namespace korvale::fuzzsupport {

/// A temporary KORVALE_PREFIX for one fuzzing process: made on first use, removed at exit.
class FuzzPrefix final {
public:
    /// The process's prefix folder (created and set in the environment on the first call).
    static const std::filesystem::path& path();
};

} // namespace korvale::fuzzsupport
