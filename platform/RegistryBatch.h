#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/ProfileBatch.h"
#include "platform/RegistryHive.h"
#include "platform/RootKey.h"
#include "platform/ThreadBatch.h"

namespace korvale::platform {

/// Gathers the registry writes this thread makes to the hive files while it lives, so that one
/// user action replaces each hive once: a kill at any moment leaves the old or the new hive whole.
/// Reads in the meantime see the stored hive; what is not committed is dropped when the batch goes.
class RegistryBatch final : public ThreadBatch<RegistryBatch> {
public:
    /// A change of one hive: true when it changed something.
    using Change = std::function<bool(RegistryHive&)>;
    /// Which hive file could not be written, and why.
    using Failure = AtomicFile::Failure;

    /// Ends gathering and writes every hive that changes as one change, each replaced once: all
    /// of them or none; nothing when all went well, else the hive that failed.
    std::optional<Failure> commit();
    /// Ends gathering here and in `profiles`, and writes the files of both as one change.
    std::optional<Failure> commitWith(ProfileBatch& profiles);

    /// Adds a change of the hive of root; it must hold everything it needs by value.
    void add(RootKey root, Change change);

private:
    // Ends gathering and hands over the replacements of the hives, in the order of each first write.
    std::vector<AtomicFile::Update> take();
    // Writes `updates` and then the hives as one change.
    static std::optional<Failure> commit(std::vector<AtomicFile::Update> updates,
                                         std::vector<AtomicFile::Update> hives);

    std::vector<std::pair<RootKey, std::vector<Change>>> m_hives;
};

} // namespace korvale::platform
