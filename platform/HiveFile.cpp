#include "platform/HiveFile.h"

#include <atomic>
#include <string>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/Environment.h"

namespace korvale::platform {

namespace {

std::string_view rootName(RootKey root)
{
    switch (root) {
    case RootKey::ClassesRoot:
        return "HKEY_CLASSES_ROOT";
    case RootKey::CurrentUser:
        return "HKEY_CURRENT_USER";
    case RootKey::LocalMachine:
        return "HKEY_LOCAL_MACHINE";
    case RootKey::Users:
        return "HKEY_USERS";
    }
    return {};
}

std::atomic<HiveFile::FailureReporter> failureReporter{nullptr};

void reportFailure(const std::filesystem::path& file, const std::error_code& error)
{
    if (const HiveFile::FailureReporter reporter = failureReporter.load())
        reporter(file, error);
}

} // namespace

void HiveFile::setFailureReporter(FailureReporter reporter)
{
    failureReporter.store(reporter);
}

std::filesystem::path HiveFile::path(RootKey root)
{
    const std::string_view name = rootName(root);
    if (name.empty())
        return {};
    return Environment::prefix() / "registry" / (std::string(name) + ".reg");
}

std::optional<RegistryHive> HiveFile::load(RootKey root)
{
    const std::filesystem::path file = path(root);
    if (file.empty())
        return std::nullopt;
    const std::optional<std::string> text = AtomicFile::read(file);
    if (!text)
        return std::nullopt;
    RegistryHive hive(rootName(root), *text);
    if (hive.error())
        return std::nullopt;
    return hive;
}

bool HiveFile::change(RootKey root, const std::function<bool(RegistryHive&)>& change)
{
    std::error_code error;
    return HiveFile::change(root, change, error);
}

bool HiveFile::change(RootKey root, const std::function<bool(RegistryHive&)>& change, std::error_code& error)
{
    const std::filesystem::path file = path(root);
    if (file.empty()) {
        error = std::make_error_code(std::errc::invalid_argument);
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::error_code unreadable;
    // Hives may hold account secrets: owner-only from the start.
    const bool updated = AtomicFile::update(
        file, 0600,
        [&](const std::optional<std::string>& current) -> std::optional<std::string> {
            RegistryHive hive(rootName(root), current.value_or(std::string()));
            // What we cannot read we would write back without: the file stays as it is.
            unreadable = hive.error();
            if (unreadable || !change(hive))
                return std::nullopt;
            return hive.serialize();
        },
        error);
    if (updated && unreadable)
        error = unreadable;
    const bool written = updated && !unreadable;
    if (!written)
        reportFailure(file, error);
    return written;
}

} // namespace korvale::platform
