#include "platform/DisplayManagerBridge.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include <fnmatch.h>

#include "platform/CaseFold.h"
#include "platform/SystemConfigFile.h"
#include "platform/TextScan.h"

namespace korvale::platform {

namespace fs = std::filesystem;

namespace {

using Logon = DisplayManagerBridge::Logon;
using Manager = DisplayManagerBridge::Manager;
using Result = DisplayManagerBridge::Result;
using Failure = DisplayManagerBridge::Failure;

// Our own file sorts after the distribution's, so its setting is the one that counts.
constexpr const char* kOwnFile = "zz-korvale-autologin.conf";
constexpr const char* kLightDmKey = "autologin-user";

std::string_view trim(std::string_view text)
{
    return TextScan::trim(text, " \t\r\n");
}

// Each line of a text without its line feed (a CR before it stays part of the line).
template <typename Visit>
void forEachLine(std::string_view text, Visit&& visit)
{
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        visit(text.substr(start, end - start));
        start = end + 1;
    }
}

// The section a header opens, as GLib's key file parser reads it: up to the last ']', so a
// comment after the header leaves it the same section.
std::optional<std::string_view> sectionOf(std::string_view line)
{
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    const auto close = line.rfind(']');
    return close == 0 ? line.substr(1) : line.substr(1, close - 1);
}

// A setting line's key and value, blanks around both removed; nothing for any other line.
std::optional<std::pair<std::string_view, std::string_view>> entryOf(std::string_view line)
{
    if (line.empty() || line.front() == '#' || line.front() == ';' || line.front() == '[')
        return std::nullopt;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return std::pair(trim(line.substr(0, equals)), trim(line.substr(equals + 1)));
}

// Every setting of a key file in file order, with the section it stands in.
template <typename Visit>
void forEachEntry(std::string_view text, Visit&& visit)
{
    std::string_view section;
    forEachLine(text, [&](std::string_view raw) {
        const std::string_view line = trim(raw);
        if (const auto name = sectionOf(line))
            section = *name;
        else if (const auto entry = entryOf(line))
            visit(section, entry->first, entry->second);
    });
}

bool hasKey(std::string_view text, std::string_view section, std::string_view key)
{
    bool found = false;
    forEachEntry(text, [&](std::string_view in, std::string_view name, std::string_view) {
        found = found || (in == section && name == key);
    });
    return found;
}

// Sets key in section, keeping every other line and each line's end (LF or CRLF); further
// settings of the key in that section go, so the value set is the one read. Adds the section when
// missing.
std::string withKey(std::string_view text, std::string_view section, std::string_view key, std::string_view value)
{
    const std::size_t firstFeed = text.find('\n');
    const std::string eol =
        firstFeed != std::string_view::npos && firstFeed > 0 && text[firstFeed - 1] == '\r' ? "\r\n" : "\n";
    const auto setting = [&](std::string_view end) {
        return std::string(key) + "=" + std::string(value) + std::string(end);
    };
    std::string out;
    bool inSection = false, sectionSeen = false, written = false;
    const auto finishSection = [&] {
        if (inSection && !written) {
            out += setting(eol);
            written = true;
        }
    };
    forEachLine(text, [&](std::string_view raw) {
        const std::string_view line = trim(raw);
        if (const auto name = sectionOf(line)) {
            finishSection();
            inSection = *name == section;
            sectionSeen = sectionSeen || inSection;
        } else if (const auto entry = entryOf(line); inSection && entry && entry->first == key) {
            if (!written)
                out += setting(!raw.empty() && raw.back() == '\r' ? "\r\n" : "\n");
            written = true;
            return;
        }
        out += std::string(raw) + "\n";
    });
    finishSection();
    if (!sectionSeen)
        out += "[" + std::string(section) + "]" + eol + setting(eol);
    return out;
}

fs::path etc()
{
    return DisplayManagerBridge::configRoot() / "etc";
}

bool present(const fs::path& path)
{
    return SystemConfigFile::present(DisplayManagerBridge::configRoot(), path);
}

SystemConfigFile::Content readFile(const fs::path& file)
{
    return SystemConfigFile::read(DisplayManagerBridge::configRoot(), file);
}

fs::path gdmFile()
{
    // Debian's GDM reads daemon.conf; other systems name the same file custom.conf.
    const fs::path daemon = etc() / "gdm3" / "daemon.conf";
    const fs::path custom = etc() / "gdm3" / "custom.conf";
    return !present(daemon) && present(custom) ? custom : daemon;
}

// A file's text as it would be after a write that has not happened yet.
struct Edit {
    fs::path file;
    std::string text;
};

// The *.conf files of a folder in the order the managers read them (by name), with an edited file
// that does not exist yet.
std::vector<fs::path> confFiles(const fs::path& folder, const Edit* edit)
{
    std::vector<fs::path> files;
    for (const std::string& name : SystemConfigFile::fileNames(DisplayManagerBridge::configRoot(), folder))
        if (fs::path(name).extension() == ".conf")
            files.push_back(folder / name);
    if (edit && edit->file.parent_path() == folder && std::find(files.begin(), files.end(), edit->file) == files.end())
        files.push_back(edit->file);
    std::sort(files.begin(), files.end());
    return files;
}

// Every file the manager reads, in its order: a later setting overrides an earlier one.
std::vector<fs::path> readOrder(Manager manager, const Edit* edit)
{
    const fs::path root = DisplayManagerBridge::configRoot();
    std::vector<fs::path> order;
    const auto addFolder = [&](const char* folder) {
        const std::vector<fs::path> files = confFiles(root / folder, edit);
        order.insert(order.end(), files.begin(), files.end());
    };
    switch (manager) {
    case Manager::None:
        break;
    case Manager::LightDM:
        // The packages' defaults, then the administrator's folder, then the main file.
        for (const char* folder : {"usr/share/lightdm/lightdm.conf.d", "usr/local/share/lightdm/lightdm.conf.d",
                                   "etc/xdg/lightdm/lightdm.conf.d", "etc/lightdm/lightdm.conf.d"})
            addFolder(folder);
        order.push_back(etc() / "lightdm" / "lightdm.conf");
        break;
    case Manager::SDDM:
        for (const char* folder : {"usr/lib/sddm/sddm.conf.d", "etc/sddm.conf.d"})
            addFolder(folder);
        order.push_back(etc() / "sddm.conf");
        break;
    case Manager::GDM:
        order.push_back(gdmFile());
        break;
    }
    return order;
}

// One setting as the manager ends up with it, and the file it comes from.
struct Setting {
    std::optional<std::string> value;
    fs::path file;
};

// What the manager will do, read as it reads its files.
struct Effective {
    Logon logon;
    fs::path from;                      // the file that decides it
    std::optional<fs::path> unreadable; // a file there that cannot be read safely
};

Effective effective(Manager manager, const Edit* edit)
{
    Effective result;
    std::vector<std::pair<fs::path, std::string>> texts;
    for (const fs::path& file : readOrder(manager, edit)) {
        if (edit && file == edit->file) {
            texts.emplace_back(file, edit->text);
            continue;
        }
        SystemConfigFile::Content content = readFile(file);
        if (content.read())
            texts.emplace_back(file, std::move(content.text));
        else if (content.state == SystemConfigFile::Content::State::Unreadable && !result.unreadable)
            result.unreadable = file;
    }
    Setting user, enable;
    if (manager == Manager::LightDM) {
        // [SeatDefaults] is LightDM's old name of [Seat:*]; a section of the seat itself ([Seat:seat0]
        // or a pattern matching it) overrides both wherever it stands.
        Setting seat;
        // Plain names rather than a structured binding: clang before 16 cannot capture one.
        for (const auto& entry : texts) {
            const fs::path& file = entry.first;
            forEachEntry(entry.second, [&](std::string_view section, std::string_view key, std::string_view value) {
                if (key != kLightDmKey)
                    return;
                if (section == "Seat:*" || section == "SeatDefaults")
                    user = {std::string(value), file};
                else if (section.starts_with("Seat:")
                         && ::fnmatch(std::string(section.substr(5)).c_str(), "seat0", 0) == 0)
                    seat = {std::string(value), file};
            });
        }
        if (seat.value)
            user = seat;
    } else {
        const bool gdm = manager == Manager::GDM;
        for (const auto& entry : texts) {
            const fs::path& file = entry.first;
            forEachEntry(entry.second, [&](std::string_view section, std::string_view key, std::string_view value) {
                if (section == (gdm ? "daemon" : "Autologin") && key == (gdm ? "AutomaticLogin" : "User"))
                    user = {std::string(value), file};
                else if (gdm && section == "daemon" && key == "AutomaticLoginEnable")
                    enable = {std::string(value), file};
            });
        }
    }
    const std::string on = enable.value.value_or("false");
    result.logon.enabled =
        !user.value.value_or("").empty() && (manager != Manager::GDM || CaseFold::equal(on, "true") || on == "1");
    result.logon.user = result.logon.enabled ? *user.value : std::string();
    result.from = user.file.empty() ? enable.file : user.file;
    if (manager == Manager::GDM && result.from.empty())
        result.from = gdmFile();
    return result;
}

// Where a write goes and what it makes of that file's text.
struct Plan {
    fs::path file;
    std::function<std::string(const std::string& current)> edit;
    // Our own file is ours whole: a link in its place is replaced, never written through.
    SystemConfigFile::Links links = SystemConfigFile::Links::Follow;
};

// The main file is read after the folder and so overrides it: where it sets the key itself, the key
// is changed there, in place; else our own file in the folder carries it.
std::optional<Plan> plan(Manager manager, const Logon& wanted, Result& failure)
{
    const std::string user = wanted.user;
    if (manager == Manager::GDM) {
        const std::string enable = wanted.enabled ? "true" : "false";
        return Plan{gdmFile(), [user, enable](const std::string& current) {
                        return withKey(withKey(current, "daemon", "AutomaticLoginEnable", enable), "daemon",
                                       "AutomaticLogin", user);
                    }};
    }
    const bool lightdm = manager == Manager::LightDM;
    const fs::path main = lightdm ? etc() / "lightdm" / "lightdm.conf" : etc() / "sddm.conf";
    const std::vector<std::string> sections =
        lightdm ? std::vector<std::string>{"Seat:*", "SeatDefaults"} : std::vector<std::string>{"Autologin"};
    const std::string key = lightdm ? kLightDmKey : "User";
    const SystemConfigFile::Content content = readFile(main);
    if (content.state == SystemConfigFile::Content::State::Unreadable) {
        failure = {Failure::CannotRead, main};
        return std::nullopt;
    }
    const bool inMain = std::any_of(sections.begin(), sections.end(),
                                    [&](const std::string& section) { return hasKey(content.text, section, key); });
    if (inMain)
        return Plan{main, [sections, key, user](const std::string& current) {
                        std::string text = current;
                        bool set = false;
                        for (const std::string& section : sections)
                            if (hasKey(text, section, key)) {
                                text = withKey(text, section, key, user);
                                set = true;
                            }
                        return set ? text : withKey(text, sections.front(), key, user);
                    }};
    const fs::path own = (lightdm ? etc() / "lightdm" / "lightdm.conf.d" : etc() / "sddm.conf.d") / kOwnFile;
    const std::string text = "[" + sections.front() + "]\n" + key + "=" + user + "\n";
    return Plan{own, [text](const std::string&) { return text; }, SystemConfigFile::Links::Replace};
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
    const SystemConfigFile::Content chosen = readFile(etc() / "X11" / "default-display-manager");
    if (chosen.state != SystemConfigFile::Content::State::Missing) {
        // Debian writes the manager's path and a line feed; its readers take the first line that is
        // not blank.
        std::string_view path;
        forEachLine(chosen.text, [&](std::string_view line) {
            if (path.empty())
                path = trim(line);
        });
        const std::string name = fs::path(std::string(path)).filename().string();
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
    const Manager manager = detect();
    if (manager == Manager::None)
        return std::nullopt;
    return effective(manager, nullptr).logon;
}

DisplayManagerBridge::Result DisplayManagerBridge::write(const Logon& logon)
{
    if (checkAccount(logon.user, logon.enabled) != AccountProblem::None)
        return {Failure::RefusedAccount, {}};
    const Manager manager = detect();
    if (manager == Manager::None)
        return {Failure::NoManager, {}};
    const Logon wanted{logon.enabled, logon.enabled ? logon.user : std::string()};
    Result failure;
    const std::optional<Plan> where = plan(manager, wanted, failure);
    if (!where)
        return failure;
    const SystemConfigFile::Content current =
        where->links == SystemConfigFile::Links::Follow ? readFile(where->file) : SystemConfigFile::Content{};
    if (current.state == SystemConfigFile::Content::State::Unreadable)
        return {Failure::CannotRead, where->file};

    // A later file or the seat's own section may still say otherwise: then nothing is written.
    const Edit edit{where->file, where->edit(current.text)};
    const Effective expected = effective(manager, &edit);
    if (expected.unreadable)
        return {Failure::CannotRead, *expected.unreadable};
    if (expected.logon != wanted)
        return {Failure::Overridden, expected.from};

    const SystemConfigFile::Outcome written = SystemConfigFile::update(
        configRoot(), where->file, 0644, where->links, [&](const std::optional<std::string>& now) {
            return std::optional<std::string>(where->edit(now.value_or(std::string())));
        });
    if (written == SystemConfigFile::Outcome::Busy)
        return {Failure::Busy, where->file};
    if (written != SystemConfigFile::Outcome::Done)
        return {Failure::CannotWrite, where->file};
    // Another program may have changed a file meanwhile.
    const Effective after = effective(manager, nullptr);
    if (after.logon != wanted)
        return {Failure::Overridden, after.from};
    return {};
}

DisplayManagerBridge::AccountProblem DisplayManagerBridge::checkAccount(std::string_view user, bool enabled)
{
    if (user.empty())
        return enabled ? AccountProblem::Empty : AccountProblem::None;
    if (TextScan::hasControl(user))
        return AccountProblem::ControlCharacter;
    if (user.size() > kMaxUserName)
        return AccountProblem::TooLong;
    // LightDM and GDM never log root on automatically; no manager should.
    if (trim(user) == "root")
        return AccountProblem::Root;
    return AccountProblem::None;
}

} // namespace korvale::platform
