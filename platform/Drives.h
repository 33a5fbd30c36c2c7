#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace korvale::platform {

/// The prefix's drives (dosdevices/<letter>: links): their Windows drive type and volume label,
/// from what is mounted at each link's target.
class Drives final {
public:
    Drives() = delete;

    /// Windows drive types.
    enum Type : std::int32_t { NoRootDir = 1, Removable = 2, Fixed = 3, Remote = 4, CdRom = 5, RamDisk = 6 };

    /// The type of the drive whose link is given; a dangling link has no root directory.
    static Type typeOf(const std::filesystem::path& link);
    /// The volume label of the block device mounted at the drive's target, as udev lists it under
    /// /dev/disk/by-label; empty when there is none or the drive is no block device.
    static std::string labelOf(const std::filesystem::path& link);
    /// The link of a drive letter in the prefix (whether or not it exists).
    static std::filesystem::path linkOf(char letter);

    /// The mount that holds a host path: its file-system type and source (for tests and the two above).
    struct Mount {
        std::string fileSystem;
        std::string source;
    };
    static Mount mountOf(const std::filesystem::path& target);

    /// While one lives, the look-ups above on its thread use the mount table it read once, so that
    /// listing every drive reads the table once rather than once per drive and type.
    class Snapshot final {
    public:
        Snapshot();
        ~Snapshot();
        Snapshot(const Snapshot&) = delete;
        Snapshot& operator=(const Snapshot&) = delete;

    private:
        struct Line {
            std::string mountPoint;
            Mount mount;
        };
        friend class Drives;
        std::vector<Line> m_lines;
        const Snapshot* m_previous;
    };
    /// How many times this process has read the mount table.
    static std::uint64_t mountTableReads();
};

} // namespace korvale::platform
