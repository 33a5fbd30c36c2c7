#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korvale::platform {

/// What a shared library file says about itself, read from the file without loading it.
class LibraryFile final {
public:
    LibraryFile() = delete;

    /// The name the dynamic loader knows the library by (its DT_SONAME, "libkorvale_hosting.so.1");
    /// nothing when the file is no library of this machine's kind or names none.
    static std::optional<std::string> soname(const std::filesystem::path& file);
    /// True when the library defines and exports a function of that name, as dlsym() would find it;
    /// false for anything else, a file that cannot tell included.
    static bool exportsFunction(const std::filesystem::path& file, std::string_view name);
};

} // namespace korvale::platform
