#include "platform/RegistryBatch.h"

#include <algorithm>
#include <system_error>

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
    endGathering();
    const auto hives = std::move(m_hives);
    m_hives.clear();
    // Plain names rather than a structured binding: clang before 16 cannot capture one.
    for (const auto& entry : hives) {
        const RootKey root = entry.first;
        const std::vector<Change>& changes = entry.second;
        std::error_code error;
        const bool written = HiveFile::change(
            root,
            [&changes](RegistryHive& hive) {
                bool changed = false;
                for (const Change& change : changes)
                    changed = change(hive) || changed;
                return changed;
            },
            error);
        if (!written)
            return Failure{HiveFile::path(root), error};
    }
    return std::nullopt;
}

} // namespace korvale::platform
