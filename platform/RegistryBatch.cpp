/*
 * Collects hive changes by root key and writes them as one group, alone or together with a
 * ProfileBatch. Both public commits empty the batches through take and pass the resulting updates
 * to the private commit, which makes a single AtomicFile call. Each hive's update replays its
 * changes in the order they were added, so a later write of the same value wins.
 */
#include "platform/RegistryBatch.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/HiveFile.h"

namespace korvale::platform {

void RegistryBatch::add(RootKey root, Change change)
{
    auto found =
        std::find_if(m_hives.begin(), m_hives.end(), [root](const auto& entry) { return entry.first == root; });
    if (found == m_hives.end())
        found = m_hives.insert(m_hives.end(), {root, {}});
    found->second.push_back(std::move(change));
}

std::optional<RegistryBatch::Failure> RegistryBatch::commit()
{
    return commit({}, take());
}

std::optional<RegistryBatch::Failure> RegistryBatch::commitWith(ProfileBatch& profiles)
{
    return commit(profiles.take(), take());
}

std::optional<RegistryBatch::Failure> RegistryBatch::commit(std::vector<AtomicFile::Update> updates,
                                                            std::vector<AtomicFile::Update> hives)
{
    std::vector<std::filesystem::path> hiveFiles;
    for (AtomicFile::Update& hive : hives) {
        // The path is copied before the update is moved away; it is needed after the write to tell
        // a failed hive from a failed settings file, which is only returned to the caller.
        hiveFiles.push_back(hive.file);
        updates.push_back(std::move(hive));
    }
    std::optional<Failure> failure = AtomicFile::updateTogether(updates);
    // A hive that failed is told as every failed hive change is, whoever checks the result.
    if (failure && std::find(hiveFiles.begin(), hiveFiles.end(), failure->file) != hiveFiles.end())
        HiveFile::reportFailure(failure->file, failure->error);
    return failure;
}

std::vector<AtomicFile::Update> RegistryBatch::take()
{
    endGathering();
    std::vector<AtomicFile::Update> updates;
    for (auto& [root, changes] : std::exchange(m_hives, {})) {
        updates.push_back(HiveFile::update(root, [changes = std::move(changes)](RegistryHive& hive) {
            bool changed = false;
            // The call stands left of the "or" so that it runs each time: with the operands
            // swapped, the first change to return true would keep the later ones from running.
            for (const Change& change : changes)
                changed = change(hive) || changed;
            return changed;
        }));
    }
    return updates;
}

} // namespace korvale::platform
