#pragma once

#include <filesystem>
#include <string_view>

/// The agent's optional parts, each a shared library beside its executable, opened only by the
/// tests that need them: the ALSA, FreeTDS and GUI libraries would otherwise take memory in every
/// agent (up to fourteen run at once), though most agents never use them.
class AgentModule final {
public:
    AgentModule() = delete;

    /// Wave device names (ALSA).
    static constexpr std::string_view WaveDevices = "libbkKorvaleTesterWave.so";
    /// SQL Server login check (FreeTDS).
    static constexpr std::string_view SqlServer = "libbkKorvaleTesterSql.so";
    /// Message boxes (Qt).
    static constexpr std::string_view Ui = "libbkKorvaleTesterUi.so";

    /// The address of a module's entry point, loading the module on first use and keeping it
    /// loaded; null when the module or the entry point cannot be loaded.
    static void* entryPoint(std::string_view module, const char* name);
    /// A module's file: beside the running executable.
    static std::filesystem::path path(std::string_view module);
};
