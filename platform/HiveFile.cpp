/*
 * Maps registry roots to hive files and loads or rewrites them through AtomicFile. Both change
 * overloads end in one Update, whose callback parses the current text, lets the caller edit the
 * hive and returns the new text. Failures of such a change go back to the caller and also to an
 * installed reporter, which may be replaced from another thread.
 */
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

} // namespace

void HiveFile::setFailureReporter(FailureReporter reporter)
{
    failureReporter.store(reporter);
}

void HiveFile::reportFailure(const std::filesystem::path& file, const std::error_code& error)
{
    // Loaded once into a local, so a reporter removed between the test and the call cannot lead to
    // a call through null.
    if (const FailureReporter reporter = failureReporter.load())
        reporter(file, error);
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
    // The reason is dropped for this caller, but the reporter still hears of it.
    return HiveFile::change(root, change, error);
}

bool HiveFile::change(RootKey root, const std::function<bool(RegistryHive&)>& change, std::error_code& error)
{
    // An unknown root has no file, so it is refused before an update is built; this case does not
    // reach the reporter.
    if (path(root).empty()) {
        error = std::make_error_code(std::errc::invalid_argument);
        return false;
    }
    const std::optional<AtomicFile::Failure> failure = AtomicFile::updateTogether({update(root, change)});
    error = failure ? failure->error : std::error_code();
    if (failure)
        reportFailure(failure->file, failure->error);
    return !failure;
}

AtomicFile::Update HiveFile::update(RootKey root, std::function<bool(RegistryHive&)> change)
{
    const std::filesystem::path file = path(root);
    std::error_code ec;
    if (!file.empty())
        std::filesystem::create_directories(file.parent_path(), ec);
    // Hives may hold account secrets: owner-only from the start.
    return {file, 0600,
            [root, change = std::move(change)](const std::optional<std::string>& current,
                                               std::error_code& refusal) -> std::optional<std::string> {
                // A missing file starts as a hive parsed from empty text.
                RegistryHive hive(rootName(root), current.value_or(std::string()));
                // What we cannot read we would write back without: the file stays as it is.
                refusal = hive.error();
                // Both cases return no text; refusal is set for an unreadable hive and stays clear
                // when the callback reports no change.
                if (refusal || !change(hive))
                    return std::nullopt;
                return hive.serialize();
            }};
}

} // namespace korvale::platform
