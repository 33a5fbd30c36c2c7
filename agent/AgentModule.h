#pragma once

#include <filesystem>
#include <string_view>

#include "agent/modules/ModuleEntry.h"

namespace korvale::agent {

/// The agent's optional parts, each a shared library beside its executable, opened only by the
/// tests that need them: the ALSA, FreeTDS and GUI libraries would otherwise take memory in every
/// agent (up to fourteen run at once), though most agents never use them.
class AgentModule final {
public:
    AgentModule() = delete;

    /// A module's entry point, loading the module on first use and keeping it loaded; null when
    /// the module or the entry point cannot be loaded.
    template <typename Function>
    static Function* entryPoint(const ModuleEntryPoint<Function>& entry)
    {
        return reinterpret_cast<Function*>(entryPoint(entry.module, entry.name));
    }
    /// The address of a module's entry point by name; null as above.
    static void* entryPoint(std::string_view module, const char* name);
    /// A module's file: beside the running executable.
    static std::filesystem::path path(std::string_view module);
};

} // namespace korvale::agent
