/*
 * Finds modules' exported functions by name, opening each shared library at most once per process
 * and keeping its handle in a map.
 */
#include "agent/AgentModule.h"

#include <map>
#include <string>

#include <dlfcn.h>

#include "platform/Environment.h"

namespace korvale::agent {

void* AgentModule::entryPoint(std::string_view module, const char* name)
{
    static std::map<std::string, void*, std::less<>> handles;
    auto loaded = handles.find(module);
    // A failed open is stored as null too, so it is not tried again.
    if (loaded == handles.end())
        loaded = handles.emplace(std::string(module), ::dlopen(path(module).c_str(), RTLD_NOW | RTLD_LOCAL)).first;
    return loaded->second ? ::dlsym(loaded->second, name) : nullptr;
}

std::filesystem::path AgentModule::path(std::string_view module)
{
    return platform::Environment::programFolder() / module;
}

} // namespace korvale::agent
