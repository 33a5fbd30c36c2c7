#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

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
    using Failure = ProfileBatch::Failure;

    /// Ends gathering and writes every hive that changes, each replaced once, in the order of its
    /// first write; nothing when all went well, else the first hive that failed (those after it are not written).
    std::optional<Failure> commit();

    /// Adds a change of the hive of root; it must hold everything it needs by value.
    void add(RootKey root, Change change);

private:
    std::vector<std::pair<RootKey, std::vector<Change>>> m_hives;
};

} // namespace korvale::platform
