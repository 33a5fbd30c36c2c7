#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/RegistryHive.h"
#include "platform/RootKey.h"

namespace korvale::platform {

/// The hive file of one root key under <prefix>/registry: read anew on every call, changed under a
/// lock and replaced whole. A file too large to read (AtomicFile::kMaxSize) or that is no hive
/// reads as missing and is never replaced: a change to it fails.
class HiveFile final {
public:
    HiveFile() = delete;

    /// The file that holds a root key; empty for an unknown root.
    static std::filesystem::path path(RootKey root);
    /// The hive as it is on disk now, or nothing when there is no readable hive file.
    static std::optional<RegistryHive> load(RootKey root);
    /// Applies `change` to the hive and writes it back when it reports a change; false when the
    /// file cannot be written.
    static bool change(RootKey root, const std::function<bool(RegistryHive&)>& change);
    /// The same, giving the system's reason when the file cannot be written.
    static bool change(RootKey root, const std::function<bool(RegistryHive&)>& change, std::error_code& error);
    /// The replacement of the hive's file that `change` makes, for a caller that writes it
    /// together with other files; `change` must hold everything it needs by value. A hive that
    /// cannot be read refuses the change.
    static AtomicFile::Update update(RootKey root, std::function<bool(RegistryHive&)> change);

    /// Told the hive file and the reason of every change that fails (also of a change nobody checks).
    using FailureReporter = void (*)(const std::filesystem::path& file, const std::error_code& error);
    /// Installs the program's reporter in this copy of the layer; nullptr removes it.
    static void setFailureReporter(FailureReporter reporter);
    /// Tells the installed reporter that a change of a hive file failed.
    static void reportFailure(const std::filesystem::path& file, const std::error_code& error);
};

} // namespace korvale::platform
