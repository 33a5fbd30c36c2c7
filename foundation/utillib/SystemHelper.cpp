/*
 * Supplies a log time stamp, a fixed platform version and the drive letters of a given type. The
 * stamp has one layout whatever format is passed.
 */
#include "foundation/utillib/SystemHelper.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/Drives.h"

namespace korvale::foundation::bkUtilLib {

std::string SystemHelper::LogStamp(std::string_view /*format*/, bool local) const
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    if (local)
        localtime_r(&now, &tm);
    else
        gmtime_r(&now, &tm);
    char text[32];
    // Fixed-width fields from year down to second make text order match time order; the 19
    // characters and the NUL fit the buffer.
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
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        const auto link = platform::Drives::linkOf(letter);
        std::error_code ec;
        // The error_code overload makes a letter without a link simply be skipped instead of
        // throwing.
        if (!std::filesystem::is_symlink(link, ec))
            continue;
        if (platform::Drives::typeOf(link) == driveType)
            letters += static_cast<char>(letter - 'a' + 'A');
    }
    return letters;
}

} // namespace korvale::foundation::bkUtilLib
