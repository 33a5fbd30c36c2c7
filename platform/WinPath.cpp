#include "platform/WinPath.h"

#include <cctype>
#include <cerrno>
#include <optional>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "platform/CaseFold.h"
#include "platform/Environment.h"

namespace korvale::platform {

namespace {

namespace fs = std::filesystem;

using Components = std::vector<std::string>;

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

// Splits at either separator; empty and "." parts vanish and ".." drops the part before it
// but never climbs above the root, as Windows normalises a full path.
void appendComponents(Components& out, std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && isSeparator(text[pos]))
            ++pos;
        std::size_t end = pos;
        while (end < text.size() && !isSeparator(text[end]))
            ++end;
        const std::string_view part = text.substr(pos, end - pos);
        if (part == "..") {
            if (!out.empty())
                out.pop_back();
        } else if (!part.empty() && part != ".") {
            out.emplace_back(part);
        }
        pos = end;
    }
}

bool existsNoFollow(const fs::path& path)
{
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// The entry of `folder` that `name` denotes: the exact one, else the first (in byte order, so
// the choice is stable) that differs only in case.
std::optional<std::string> matchEntry(const fs::path& folder, const std::string& name)
{
    if (existsNoFollow(folder / name))
        return name;
    const std::string wanted = CaseFold::fold(name);
    std::optional<std::string> best;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (CaseFold::fold(entry) == wanted && (!best || entry < *best))
            best = std::move(entry);
    }
    return best;
}

// Walks `components` down from `base`, taking the spelling of existing entries; from the first
// component that does not exist on, the caller's spelling stays.
fs::path resolveComponents(fs::path base, const Components& components, bool ignoreCase)
{
    if (ignoreCase) {
        // The common case: the caller's spelling already names an existing entry, so one look-up does.
        fs::path exact = base;
        for (const std::string& component : components)
            exact /= component;
        if (existsNoFollow(exact))
            return exact;
    }
    bool exists = ignoreCase;
    for (const std::string& component : components) {
        if (exists) {
            if (const std::optional<std::string> entry = matchEntry(base, component)) {
                base /= *entry;
                continue;
            }
            exists = false;
        }
        base /= component;
    }
    return base;
}

// Where a drive link points, without resolving anything beyond the link itself; a drive that
// is a plain folder (or missing) is its own location.
fs::path followLink(const fs::path& link)
{
    std::error_code ec;
    fs::path target = fs::read_symlink(link, ec);
    if (ec)
        return link;
    if (target.is_relative())
        target = link.parent_path() / target;
    return target.lexically_normal();
}

// Where a drive letter leads: its link's target, or the entry itself when it is a plain folder.
// One readlink per spelling: every path of the program goes through here.
fs::path driveRoot(char letter)
{
    const fs::path devices = Environment::prefix() / "dosdevices";
    for (const int c :
         {std::tolower(static_cast<unsigned char>(letter)), std::toupper(static_cast<unsigned char>(letter))}) {
        const fs::path link = devices / (std::string(1, static_cast<char>(c)) + ":");
        char target[4096];
        const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
        if (length >= 0 && static_cast<std::size_t>(length) < sizeof target) {
            fs::path resolved(std::string(target, static_cast<std::size_t>(length)));
            if (resolved.is_relative())
                resolved = link.parent_path() / resolved;
            return resolved.lexically_normal();
        }
        if (length < 0 && errno != ENOENT)
            return link; // a folder standing in for the drive, or something unreadable
    }
    return devices / (std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(letter)))) + ":");
}

// The parts of a host path made absolute, without root, "." and ".." and with no trailing separator.
Components hostComponents(const fs::path& path)
{
    std::error_code ec;
    const fs::path absolute = path.is_absolute() ? path : fs::current_path(ec) / path;
    Components parts;
    for (const fs::path& element : absolute.relative_path()) {
        const std::string part = element.string();
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
    }
    return parts;
}

std::optional<Components> relativeParts(const Components& path, const Components& base)
{
    if (base.size() > path.size())
        return std::nullopt;
    for (std::size_t i = 0; i < base.size(); ++i) {
        if (path[i] != base[i])
            return std::nullopt;
    }
    return Components(path.begin() + static_cast<std::ptrdiff_t>(base.size()), path.end());
}

std::string joinBackslash(const Components& parts)
{
    std::string out;
    for (const std::string& part : parts) {
        if (!out.empty())
            out += '\\';
        out += part;
    }
    return out;
}

} // namespace

fs::path WinPath::hostPath(std::string_view windowsPath)
{
    // An empty text names nothing; a relative one is taken from the current folder, as Windows does.
    if (windowsPath.empty())
        return {};
    Components parts;
    if (windowsPath.front() == '/') {
        appendComponents(parts, windowsPath);
        return resolveComponents("/", parts, false);
    }
    if (windowsPath.size() >= 2 && windowsPath[0] == '\\' && isSeparator(windowsPath[1])) {
        appendComponents(parts, windowsPath.substr(2));
        return resolveComponents(Environment::prefix() / "dosdevices" / "unc", parts, true);
    }
    if (windowsPath.size() >= 2 && windowsPath[1] == ':' && std::isalpha(static_cast<unsigned char>(windowsPath[0]))) {
        // "C:name" would be relative to the drive's current folder; there is none here, so it is the root's.
        appendComponents(parts, windowsPath.substr(2));
        return resolveComponents(driveRoot(windowsPath[0]), parts, true);
    }
    if (isSeparator(windowsPath.front())) {
        // A rooted path without a drive is on the current drive, which is always C: here.
        appendComponents(parts, windowsPath);
        return resolveComponents(driveRoot('c'), parts, true);
    }
    std::error_code ec;
    appendComponents(parts, fs::current_path(ec).string());
    appendComponents(parts, windowsPath);
    return resolveComponents("/", parts, true);
}

std::string WinPath::windowsPath(const fs::path& host)
{
    if (host.empty())
        return {};
    const fs::path prefix = Environment::prefix();
    // The path as given first, then with links resolved, so a prefix reached through a link
    // still finds its drives.
    std::vector<Components> candidates{hostComponents(host)};
    std::error_code ec;
    if (const fs::path canonical = fs::weakly_canonical(host, ec); !ec)
        candidates.push_back(hostComponents(canonical));

    const Components uncRoot = hostComponents(prefix / "dosdevices" / "unc");
    for (const Components& candidate : candidates) {
        if (const auto rest = relativeParts(candidate, uncRoot); rest && !rest->empty())
            return "\\\\" + joinBackslash(*rest);
    }

    char bestLetter = 'Z';
    std::optional<std::size_t> bestLength;
    Components bestRest = candidates.front();
    for (fs::directory_iterator it(prefix / "dosdevices", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != 2 || name[1] != ':' || !std::isalpha(static_cast<unsigned char>(name[0])))
            continue;
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        const fs::path target = followLink(it->path());
        std::vector<Components> targets{hostComponents(target)};
        std::error_code canonicalError;
        if (const fs::path canonical = fs::canonical(target, canonicalError); !canonicalError)
            targets.push_back(hostComponents(canonical));
        for (const Components& drive : targets) {
            for (const Components& candidate : candidates) {
                const auto rest = relativeParts(candidate, drive);
                if (!rest)
                    continue;
                const bool longer = !bestLength || drive.size() > *bestLength;
                const bool earlierTie = bestLength && drive.size() == *bestLength && letter < bestLetter;
                if (longer || earlierTie) {
                    bestLetter = letter;
                    bestLength = drive.size();
                    bestRest = *rest;
                }
            }
        }
    }
    return std::string(1, bestLetter) + ":\\" + joinBackslash(bestRest);
}

fs::path WinPath::executableHostPath(std::string_view windowsPath)
{
    const fs::path direct = hostPath(windowsPath);
    constexpr std::string_view kSuffix = ".exe";
    if (existsNoFollow(direct) || windowsPath.size() <= kSuffix.size()
        || !CaseFold::equal(windowsPath.substr(windowsPath.size() - kSuffix.size()), kSuffix))
        return direct;
    const fs::path bare = hostPath(windowsPath.substr(0, windowsPath.size() - kSuffix.size()));
    return existsNoFollow(bare) ? bare : direct;
}

} // namespace korvale::platform
