/*
 * Collects settings-file writes by file and turns each file's list into a single replacement. The
 * add method stores a write under its path; take ends gathering, empties the batch and builds one
 * update per file, whose callback replays that file's writes in order; commit hands those updates
 * to AtomicFile as one group. The edits are thus made on the text the callback receives, not on
 * the text as it stood when add was called.
 */
#include "platform/ProfileBatch.h"

#include <algorithm>
#include <utility>

#include "platform/AtomicFile.h"
#include "platform/ProfileDocument.h"

namespace korvale::platform {

void ProfileBatch::add(std::string_view section, std::string_view key, std::optional<std::string_view> value,
                       const std::filesystem::path& file)
{
    auto found = std::find_if(m_files.begin(), m_files.end(), [&](const auto& entry) { return entry.first == file; });
    if (found == m_files.end())
        found = m_files.insert(m_files.end(), {file, {}});
    // No value and an empty value stay distinct: the first deletes the key, the second keeps it
    // with nothing after the equals sign. The views are copied because the write is replayed after
    // the caller has returned.
    found->second.push_back(
        {std::string(section), std::string(key), value ? std::optional<std::string>(*value) : std::nullopt});
}

std::optional<ProfileBatch::Failure> ProfileBatch::commit()
{
    return AtomicFile::updateTogether(take());
}

std::vector<AtomicFile::Update> ProfileBatch::take()
{
    endGathering();
    std::vector<AtomicFile::Update> updates;
    for (auto& [file, writes] : std::exchange(m_files, {})) {
        // Settings files hold the settings-password digest: owner-only from the start.
        updates.push_back({file, 0600,
                           [writes = std::move(writes)](const std::optional<std::string>& current,
                                                        std::error_code&) -> std::optional<std::string> {
                               // Each write reads the text anew, as a write of its own would read the file.
                               std::optional<std::string> text = current;
                               bool changed = false;
                               for (const Write& write : writes) {
                                   ProfileDocument document(text.value_or(std::string()));
                                   const std::optional<std::string_view> value =
                                       write.value ? std::optional<std::string_view>(*write.value) : std::nullopt;
                                   // Setting Mode=1 where the file already says Mode=1 returns
                                   // false. If no write alters the text, the callback yields
                                   // nothing, as when only deletions were gathered for a missing
                                   // file.
                                   if (document.setValue(write.section, write.key, value)) {
                                       text = document.text();
                                       changed = true;
                                   }
                               }
                               return changed ? text : std::nullopt;
                           }});
    }
    return updates;
}

} // namespace korvale::platform
