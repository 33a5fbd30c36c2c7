/*
 * Routes each setting to an INI file or to the registry. The get and set functions first ask
 * MapKey, which recognises machine keys under the mapped root and works out folder, section and
 * file from the path. Unmapped keys go to the registry helper with their path unchanged. Mapped
 * writes pass through setMapped, which prepares the folder, and end in WriteIniValue, where a
 * value equal to its default deletes the key.
 */
#include "foundation/modReg2Ini.h"

#include <vector>

#include "foundation/utillib/bkUtilLib.h"
#include "platform/CaseFold.h"
#include "platform/PrivateProfile.h"
#include "platform/WinPath.h"

namespace korvale::foundation::modReg2Ini {

namespace {

constexpr std::string_view MappedRoot = "SOFTWARE\\Brenmark";
constexpr int CsidlCommonAppData = 35;

// Drops each occurrence, not just a leading one. The text to remove must not be empty, since a
// match of length 0 would not advance the loop.
std::string removeEveryIgnoringCase(std::string_view text, std::string_view what)
{
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (platform::CaseFold::startsWith(text.substr(i), what)) {
            i += what.size();
            continue;
        }
        out += text[i++];
    }
    return out;
}

// Empty parts are kept and an empty text gives one empty part, so the result has at least one
// element and parts[0] can be read.
std::vector<std::string> splitAtBackslash(std::string_view text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto cut = text.find('\\', start);
        parts.emplace_back(text.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start));
        if (cut == std::string_view::npos)
            return parts;
        start = cut + 1;
    }
}

// Joins the half-open range from..to; a range that starts past the end gives an empty text, which
// MapKey turns into the General section.
std::string join(const std::vector<std::string>& parts, std::size_t from, std::size_t to)
{
    std::string out;
    for (std::size_t i = from; i < to && i < parts.size(); ++i) {
        if (i > from)
            out += '\\';
        out += parts[i];
    }
    return out;
}

} // namespace

IniLocation MapKey(std::int32_t hKey, std::string_view keyPath)
{
    IniLocation location;
    if (hKey != bkUtilLib::HKEY_LOCAL_MACHINE || !platform::CaseFold::startsWith(keyPath, MappedRoot))
        return location;
    location.Mapped = true;

    std::string rest = removeEveryIgnoringCase(keyPath, MappedRoot);
    if (!rest.empty() && rest.front() == '\\')
        rest.erase(0, 1);

    const std::string base = bkUtilLib::folderHelper().GetSpecialFolder(CsidlCommonAppData) + "\\Brenmark\\";
    if (rest.empty()) {
        location.Section = "General";
        location.File = base + "Settings.ini";
        return location;
    }

    // Depth is the index of the last part that belongs to the folder; the parts after it form the
    // section. "App\Options" gives folder "App" and section "Options"; "Utils\App\Window\Pos"
    // gives "Utils\App" and "Window\Pos"; "Suite\Tools\App\Options" gives "Suite\Tools\App" and
    // "Options". "App" alone leaves no section and falls back to General.
    const auto parts = splitAtBackslash(rest);
    std::size_t depth = 0;
    if (platform::CaseFold::equal(parts[0], "UTILS"))
        depth = 1;
    else if (parts.size() > 1 && platform::CaseFold::equal(parts[1], "TOOLS"))
        depth = 2;

    location.Folder = join(parts, 0, depth + 1);
    location.Section = join(parts, depth + 1, parts.size());
    if (location.Section.empty())
        location.Section = "General";
    location.File = base + location.Folder + "\\Settings.ini";
    return location;
}

std::int32_t GetLong(std::int32_t hKey, std::string_view keyPath, std::string_view valueName, std::int32_t defaultValue)
{
    if (keyPath.empty())
        return 0;
    const auto location = MapKey(hKey, keyPath);
    if (!location.Mapped)
        return bkUtilLib::registryHelper().ReadRegLong(hKey, keyPath, valueName, defaultValue);
    // The profile reader gets a host path, so the Windows path from MapKey is translated here;
    // GetString passes it on untranslated to ReadIniString.
    return platform::PrivateProfile::readInt(location.Section, valueName, defaultValue,
                                             platform::WinPath::hostPath(location.File));
}

std::string GetString(std::int32_t hKey, std::string_view keyPath, std::string_view valueName,
                      std::string_view defaultValue)
{
    if (keyPath.empty())
        return {};
    const auto location = MapKey(hKey, keyPath);
    if (!location.Mapped)
        return bkUtilLib::registryHelper().ReadRegString(hKey, keyPath, valueName, defaultValue);
    return bkUtilLib::registryHelper().ReadIniString(location.Section, valueName, defaultValue, location.File);
}

namespace {

bool setMapped(const IniLocation& location, std::string_view valueName, std::string_view value,
               std::string_view defaultValue)
{
    const auto& folders = bkUtilLib::folderHelper();
    // The file's folder may not exist before the first write. The result of creating it is not
    // looked at; the outcome of the write decides what the setter returns.
    folders.CreateFolder(folders.ParentFolder(location.File, 0), 0);
    return WriteIniValue(location.Section, valueName, value, location.File, defaultValue);
}

} // namespace

bool SetLong(std::int32_t hKey, std::string_view keyPath, std::string_view valueName, std::int32_t value,
             std::int32_t defaultValue)
{
    if (keyPath.empty())
        return false;
    const auto location = MapKey(hKey, keyPath);
    if (!location.Mapped) {
        bkUtilLib::registryHelper().WriteRegLong(hKey, keyPath, valueName, value, defaultValue);
        return true;
    }
    // Both numbers become decimal text, so equal numbers compare equal in WriteIniValue and the
    // key is removed.
    return setMapped(location, valueName, std::to_string(value), std::to_string(defaultValue));
}

bool SetString(std::int32_t hKey, std::string_view keyPath, std::string_view valueName, std::string_view value,
               std::string_view defaultValue)
{
    if (keyPath.empty())
        return false;
    const auto location = MapKey(hKey, keyPath);
    if (!location.Mapped) {
        bkUtilLib::registryHelper().WriteRegString(hKey, keyPath, valueName, value, defaultValue);
        return true;
    }
    return setMapped(location, valueName, value, defaultValue);
}

bool WriteIniValue(std::string_view section, std::string_view key, std::string_view value, std::string_view fileName,
                   std::string_view deleteIf)
{
    const auto file = platform::WinPath::hostPath(fileName);
    // With value "5" and default "5" the key is deleted, and later reads return whatever default
    // their caller passes. Changing a default therefore also changes the result for users who had
    // chosen the old one.
    if (value == deleteIf)
        return platform::PrivateProfile::writeString(section, key, std::nullopt, file);
    return platform::PrivateProfile::writeString(section, key, value, file);
}

} // namespace korvale::foundation::modReg2Ini
