#include "platform/DisplayManagerBridge.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/CaseFold.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kWinlogonKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
// Our own file sorts after the distribution's, so its setting is the one that counts.
constexpr const char* kOwnFile = "zz-korvale-autologin.conf";

std::string_view trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The value of key in the first of sections, as the manager's key file parser reads it; the
// last occurrence counts.
std::optional<std::string> keyFileValue(std::string_view text, std::initializer_list<std::string_view> sections,
                                        std::string_view key)
{
    std::optional<std::string> found;
    bool inSection = false;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#' || line.front() == ';')
            continue;
        if (line.front() == '[') {
            const std::string_view name =
                line.substr(1, line.find(']') == std::string_view::npos ? line.size() - 1 : line.find(']') - 1);
            inSection = std::find(sections.begin(), sections.end(), name) != sections.end();
            continue;
        }
        const auto equals = line.find('=');
        if (inSection && equals != std::string_view::npos && trim(line.substr(0, equals)) == key)
            found = std::string(trim(line.substr(equals + 1)));
    }
    return found;
}

// The *.conf files of a folder in the order the managers read them.
std::vector<fs::path> confFiles(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".conf" && it->is_regular_file(ec))
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

bool present(const fs::path& path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

fs::path etc()
{
    return DisplayManagerBridge::configRoot() / "etc";
}

fs::path gdmFile()
{
    // Debian's GDM reads daemon.conf; other systems name the same file custom.conf.
    const fs::path daemon = etc() / "gdm3" / "daemon.conf";
    const fs::path custom = etc() / "gdm3" / "custom.conf";
    return !present(daemon) && present(custom) ? custom : daemon;
}

// Sets key in section of a key file, keeping every other line; adds the section when missing.
std::string withKey(std::string_view text, std::string_view section, std::string_view key, std::string_view value)
{
    std::string out;
    bool inSection = false, sectionSeen = false, written = false;
    std::size_t start = 0;
    const auto finishSection = [&] {
        if (inSection && !written) {
            out += std::string(key) + "=" + std::string(value) + "\n";
            written = true;
        }
    };
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view raw = text.substr(start, end - start);
        const std::string_view line = trim(raw);
        start = end + 1;
        if (!line.empty() && line.front() == '[') {
            finishSection();
            inSection = line == "[" + std::string(section) + "]";
            sectionSeen = sectionSeen || inSection;
        } else if (inSection && !line.empty() && line.front() != '#' && line.front() != ';') {
            const auto equals = line.find('=');
            if (equals != std::string_view::npos && trim(line.substr(0, equals)) == key) {
                if (!written)
                    out += std::string(key) + "=" + std::string(value) + "\n";
                written = true;
                continue;
            }
        }
        out += std::string(raw) + "\n";
    }
    finishSection();
    if (!sectionSeen) {
        if (!out.empty() && out.back() != '\n')
            out += '\n';
        out += "[" + std::string(section) + "]\n" + std::string(key) + "=" + std::string(value) + "\n";
    }
    return out;
}

bool replaceFile(const fs::path& file, const std::string& content)
{
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec)
        return false;
    return AtomicFile::update(file, 0644, [&](const std::optional<std::string>&) { return content; });
}

// The main file is read after the folder and so overrides it: where it sets the key itself, the key
// is changed there, in place. Nothing when it does not set the key.
std::optional<bool> setInMainFile(const fs::path& file, std::string_view section, std::string_view key,
                                  const std::string& value)
{
    const auto text = AtomicFile::read(file);
    if (!text || !keyFileValue(*text, {section}, key))
        return std::nullopt;
    return AtomicFile::update(file, 0644, [&](const std::optional<std::string>& current) {
        return std::optional<std::string>(withKey(current.value_or(""), section, key, value));
    });
}

} // namespace

fs::path DisplayManagerBridge::configRoot()
{
    const char* root = std::getenv("KORVALE_DISPLAY_MANAGER_ROOT");
    return root && *root ? fs::path(root) : fs::path("/");
}

DisplayManagerBridge::Manager DisplayManagerBridge::detect()
{
    // The manager the system starts, when it says so; else the one whose configuration is there.
    if (const auto chosen = AtomicFile::read(etc() / "X11" / "default-display-manager")) {
        const std::string name = fs::path(std::string(trim(*chosen))).filename().string();
        if (name == "lightdm")
            return Manager::LightDM;
        if (name == "gdm3" || name == "gdm")
            return Manager::GDM;
        if (name == "sddm")
            return Manager::SDDM;
        return Manager::None;
    }
    if (present(etc() / "lightdm"))
        return Manager::LightDM;
    if (present(etc() / "gdm3"))
        return Manager::GDM;
    if (present(etc() / "sddm.conf.d") || present(etc() / "sddm.conf"))
        return Manager::SDDM;
    return Manager::None;
}

std::optional<DisplayManagerBridge::Logon> DisplayManagerBridge::read()
{
    Logon logon;
    switch (detect()) {
    case Manager::None:
        return std::nullopt;
    case Manager::LightDM: {
        std::vector<fs::path> files = confFiles(etc() / "lightdm" / "lightdm.conf.d");
        files.push_back(etc() / "lightdm" / "lightdm.conf");
        for (const fs::path& file : files)
            if (const auto text = AtomicFile::read(file))
                if (auto user = keyFileValue(*text, {"Seat:*", "SeatDefaults"}, "autologin-user"))
                    logon.user = std::move(*user);
        logon.enabled = !logon.user.empty();
        break;
    }
    case Manager::GDM: {
        if (const auto text = AtomicFile::read(gdmFile())) {
            const std::string enable = keyFileValue(*text, {"daemon"}, "AutomaticLoginEnable").value_or("false");
            logon.user = keyFileValue(*text, {"daemon"}, "AutomaticLogin").value_or("");
            logon.enabled = (CaseFold::equal(enable, "true") || enable == "1") && !logon.user.empty();
        }
        break;
    }
    case Manager::SDDM: {
        std::vector<fs::path> files = confFiles(etc() / "sddm.conf.d");
        files.push_back(etc() / "sddm.conf");
        for (const fs::path& file : files)
            if (const auto text = AtomicFile::read(file))
                if (auto user = keyFileValue(*text, {"Autologin"}, "User"))
                    logon.user = std::move(*user);
        logon.enabled = !logon.user.empty();
        break;
    }
    }
    return logon;
}

bool DisplayManagerBridge::write(const Logon& logon)
{
    // A key file line ends at a line break: such a name cannot be an account.
    if (logon.user.find_first_of("\r\n") != std::string::npos)
        return false;
    const std::string user = logon.enabled ? logon.user : std::string();
    const Manager manager = detect();
    if (user == "root" && (manager == Manager::LightDM || manager == Manager::GDM))
        return false;
    switch (manager) {
    case Manager::None:
        return false;
    case Manager::LightDM:
        for (const char* section : {"Seat:*", "SeatDefaults"})
            if (const auto edited = setInMainFile(etc() / "lightdm" / "lightdm.conf", section, "autologin-user", user))
                return *edited;
        return replaceFile(etc() / "lightdm" / "lightdm.conf.d" / kOwnFile, "[Seat:*]\nautologin-user=" + user + "\n");
    case Manager::SDDM:
        if (const auto edited = setInMainFile(etc() / "sddm.conf", "Autologin", "User", user))
            return *edited;
        return replaceFile(etc() / "sddm.conf.d" / kOwnFile, "[Autologin]\nUser=" + user + "\n");
    case Manager::GDM: {
        const fs::path file = gdmFile();
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        if (ec)
            return false;
        return AtomicFile::update(file, 0644, [&](const std::optional<std::string>& current) {
            std::string text =
                withKey(current.value_or(""), "daemon", "AutomaticLoginEnable", user.empty() ? "false" : "true");
            return std::optional<std::string>(withKey(text, "daemon", "AutomaticLogin", user));
        });
    }
    }
    return false;
}

bool DisplayManagerBridge::isLogonValue(RootKey root, std::string_view keyPath, std::string_view valueName)
{
    if (root != RootKey::LocalMachine)
        return false;
    std::string path(keyPath);
    std::replace(path.begin(), path.end(), '/', '\\');
    while (!path.empty() && path.back() == '\\')
        path.pop_back();
    if (!CaseFold::equal(path, kWinlogonKey))
        return false;
    for (std::string_view name : {"AutoAdminLogon", "DefaultUserName", "DefaultPassword", "DefaultDomainName"})
        if (CaseFold::equal(valueName, name))
            return true;
    return false;
}

} // namespace platform
