/*
 * Classifies drive links and finds their volume labels from the kernel's mount table. A link is
 * resolved to its real path, the table entry with the longest mount point above that path is
 * chosen, and its file-system type and source lead to the answer, with sysfs consulted for
 * removable devices and udev's links for labels. The table comes from the newest Snapshot on the
 * calling thread, or from a temporary one made for a single look-up. Snapshots chain through a
 * thread-local pointer, so they must end on their own thread, in reverse order of creation.
 */
#include "platform/Drives.h"

#include <atomic>
#include <cctype>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/Environment.h"

namespace korvale::platform {

namespace fs = std::filesystem;

namespace {

// mountinfo escapes blanks and the like as \ooo (octal).
std::string unescapeOctal(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
            // The three digits are one byte in base 8: \040 gives 4 * 8 = 32, a blank. With the
            // loop's own step, i then passes all four characters.
            out += static_cast<char>(std::stoi(text.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

// udev escapes label characters as \xHH.
std::string unescapeHex(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x'
            && std::isxdigit(static_cast<unsigned char>(text[i + 2]))
            && std::isxdigit(static_cast<unsigned char>(text[i + 3]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The separator check keeps /media/usb2 from counting as under /media/usb; the root is handled
// first because its own slash is already the separator.
bool isUnder(const std::string& path, const std::string& mountPoint)
{
    if (mountPoint == "/")
        return true;
    return path == mountPoint || (path.starts_with(mountPoint) && path[mountPoint.size()] == '/');
}

// The block device's sysfs folder, its partition's disk for a partition.
bool isRemovableDevice(const fs::path& device)
{
    std::error_code ec;
    const fs::path sys = fs::canonical(fs::path("/sys/class/block") / device.filename(), ec);
    if (ec)
        return false;
    if (sys.string().find("/usb") != std::string::npos)
        return true;
    // A partition's folder has no removable file of its own, so that read fails and the disk's
    // folder above it answers.
    for (const fs::path& folder : {sys, sys.parent_path()}) {
        std::ifstream file(folder / "removable");
        int removable = 0;
        if (file >> removable)
            return removable == 1;
    }
    return false;
}

} // namespace

fs::path Drives::linkOf(char letter)
{
    return Environment::prefix() / "dosdevices"
           / std::string{static_cast<char>(std::tolower(static_cast<unsigned char>(letter))), ':'};
}

namespace {

std::atomic<std::uint64_t> g_mountTableReads{0};
thread_local const Drives::Snapshot* t_snapshot = nullptr;

} // namespace

Drives::Snapshot::Snapshot()
    : m_previous(t_snapshot)
{
    ++g_mountTableReads;
    std::ifstream mounts("/proc/self/mountinfo");
    for (std::string line; std::getline(mounts, line);) {
        // id parent major:minor root mount-point options [optional fields] - type source super-options
        std::istringstream fields(line);
        std::string id, parent, numbers, root, mountPoint;
        if (!(fields >> id >> parent >> numbers >> root >> mountPoint))
            continue;
        mountPoint = unescapeOctal(mountPoint);
        std::string field;
        // The optional fields vary in number, so the lone dash marks where the type and source
        // begin.
        while (fields >> field && field != "-") {}
        std::string type, source;
        if (!(fields >> type >> source))
            continue;
        m_lines.push_back({mountPoint, {type, unescapeOctal(source)}});
    }
    // Set last: if the reading above threw, the destructor would not run and the pointer would be
    // left dangling.
    t_snapshot = this;
}

Drives::Snapshot::~Snapshot()
{
    t_snapshot = m_previous;
}

std::uint64_t Drives::mountTableReads()
{
    return g_mountTableReads.load();
}

Drives::Mount Drives::mountOf(const fs::path& target)
{
    // Without a snapshot of the caller's, each look-up reads the table afresh.
    std::optional<Snapshot> own;
    if (!t_snapshot)
        own.emplace();
    Mount best;
    std::size_t bestLength = 0;
    const std::string path = target.string();
    // With /, /home and a second /home listed, a path in /home raises the best length from 1 to 5,
    // and the later /home then replaces the equal one.
    for (const Snapshot::Line& line : t_snapshot->m_lines) {
        // The last mount of the longest mount point is the one in effect.
        if (isUnder(path, line.mountPoint) && line.mountPoint.size() >= bestLength) {
            bestLength = line.mountPoint.size();
            best = line.mount;
        }
    }
    return best;
}

Drives::Type Drives::typeOf(const fs::path& link)
{
    std::error_code ec;
    const fs::path target = fs::canonical(link, ec);
    if (ec || !fs::is_directory(target, ec))
        return NoRootDir;
    const Mount mount = mountOf(target);
    const std::string& type = mount.fileSystem;
    if (type == "nfs" || type == "nfs4" || type == "cifs" || type == "smb3" || type == "fuse.sshfs")
        return Remote;
    if (type == "iso9660" || type == "udf")
        return CdRom;
    if (type == "tmpfs" || type == "ramfs")
        return RamDisk;
    // Tested after the file-system type, so a disc in a USB drive is CdRom and not Removable.
    if (mount.source.starts_with("/dev/") && isRemovableDevice(mount.source))
        return Removable;
    return Fixed;
}

std::string Drives::labelOf(const fs::path& link)
{
    std::error_code ec;
    const fs::path target = fs::canonical(link, ec);
    if (ec)
        return {};
    const Mount mount = mountOf(target);
    if (!mount.source.starts_with("/dev/"))
        return {};
    const fs::path device = fs::canonical(mount.source, ec);
    if (ec)
        return {};
    for (fs::directory_iterator it("/dev/disk/by-label", ec), end; !ec && it != end; it.increment(ec)) {
        // A separate error code keeps one stale label link from ending the loop, which stops once
        // ec is set.
        std::error_code linkError;
        if (fs::canonical(it->path(), linkError) == device && !linkError)
            return unescapeHex(it->path().filename().string());
    }
    return {};
}

} // namespace korvale::platform
