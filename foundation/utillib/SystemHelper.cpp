#include "foundation/utillib/SystemHelper.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include <sys/statfs.h>

#include "platform/Environment.h"

namespace bkUtilLib {

namespace {

// Windows drive types as the callers number them.
enum DriveType : std::int32_t { NoRootDir = 1, Removable = 2, Fixed = 3, Remote = 4, CdRom = 5, RamDisk = 6 };

std::int32_t driveTypeOf(const std::filesystem::path& link)
{
    std::error_code ec;
    const auto target = std::filesystem::canonical(link, ec);
    if (ec || !std::filesystem::is_directory(target, ec))
        return NoRootDir;
    struct statfs fs {};
    if (statfs(target.c_str(), &fs) != 0)
        return NoRootDir;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969:     // NFS
    case 0x517B:     // SMB
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2
    case 0x65735546: // FUSE (sshfs and friends)
        return Remote;
    case 0x9660:     // ISO 9660
    case 0x15013346: // UDF
        return CdRom;
    case 0x01021994: // tmpfs
    case 0x858458F6: // ramfs
        return RamDisk;
    default:
        break;
    }
    const std::string text = target.string();
    if (text.starts_with("/media/") || text.starts_with("/run/media/"))
        return Removable;
    return Fixed;
}

} // namespace

std::string SystemHelper::LogStamp(std::string_view /*format*/, bool local) const
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    if (local)
        localtime_r(&now, &tm);
    else
        gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

OSVersionInfo SystemHelper::GetOSVersion() const
{
    return {2, 10, 0, 19045};
}

std::string SystemHelper::GetDriveLetters(std::int32_t driveType) const
{
    std::string letters;
    const auto devices = platform::Environment::prefix() / "dosdevices";
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        const auto link = devices / std::string{letter, ':'};
        std::error_code ec;
        if (!std::filesystem::is_symlink(link, ec))
            continue;
        if (driveTypeOf(link) == driveType)
            letters += static_cast<char>(letter - 'a' + 'A');
    }
    return letters;
}

} // namespace bkUtilLib
