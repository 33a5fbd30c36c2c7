#pragma once

#include <dlfcn.h>

namespace korvale::platform {

/// A system library opened when a program first needs it rather than linked: a library that only
/// some commands use (with the libraries it brings) costs nothing at the program's start. The
/// library stays loaded for the rest of the process, as a linked one would.
class SharedLibrary final {
public:
    /// Opens file (a library name as the dynamic loader finds it, "libasound.so.2").
    explicit SharedLibrary(const char* file)
        : m_handle(::dlopen(file, RTLD_NOW | RTLD_LOCAL))
    {
    }
    ~SharedLibrary() = default;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    /// True when the library could be opened.
    bool isOpen() const { return m_handle != nullptr; }

    /// Points function at the library's symbol name; false (function null) when it is missing.
    template <typename Function>
    bool resolve(const char* name, Function& function) const
    {
        function = reinterpret_cast<Function>(m_handle ? ::dlsym(m_handle, name) : nullptr);
        return function != nullptr;
    }

private:
    void* m_handle;
};

} // namespace korvale::platform
