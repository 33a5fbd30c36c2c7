/*
 * Asks ALSA for its PCM device hints and turns each one into a short device name. The counts,
 * lookups and name lists all go through devices(), which enumerates afresh each time, so an index
 * is only meaningful while the device list stays the same. ALSA's functions are looked up at run
 * time, and without them every list is empty.
 */
#include "platform/AudioDevices.h"

#include <cstdlib>

#include <alsa/asoundlib.h>

#include "platform/SharedLibrary.h"
#include "platform/TextScan.h"

namespace korvale::platform {

namespace {

enum class Direction { Output, Input };

// hintName stays as ALSA gives it because nameAt() searches it for "default"; name is the
// shortened description, so two devices may share one.
struct Device {
    std::string hintName;
    std::string name;
};

// ALSA, opened on the first device listing: only the editor and the audio tests list devices.
struct Alsa {
    decltype(&::snd_device_name_hint) hint = nullptr;
    decltype(&::snd_device_name_get_hint) getHint = nullptr;
    decltype(&::snd_device_name_free_hint) freeHint = nullptr;
};

// The lookup runs once per process, so a failed one is not tried again; callers get null then.
const Alsa* alsa()
{
    static const Alsa loaded = [] {
        static const SharedLibrary library("libasound.so.2");
        Alsa functions;
        // All three or none: one missing function clears the set, so testing hint alone is enough
        // afterwards.
        if (!library.resolve("snd_device_name_hint", functions.hint)
            || !library.resolve("snd_device_name_get_hint", functions.getHint)
            || !library.resolve("snd_device_name_free_hint", functions.freeHint))
            functions = {};
        return functions;
    }();
    return loaded.hint ? &loaded : nullptr;
}

// ALSA hands over a malloc'ed string that the caller must free; a missing value comes back as
// empty text.
std::string takeHint(const Alsa& lib, void* hint, const char* id)
{
    char* value = lib.getHint(hint, id);
    if (!value)
        return {};
    std::string text(value);
    std::free(value);
    return text;
}

std::vector<Device> devices(Direction direction)
{
    std::vector<Device> result;
    const Alsa* lib = alsa();
    void** hints = nullptr;
    // Card -1 asks for the hints of all cards.
    if (!lib || lib->hint(-1, "pcm", &hints) < 0 || !hints)
        return result;
    const char* wanted = direction == Direction::Output ? "Output" : "Input";
    for (void** hint = hints; *hint; ++hint) {
        const std::string ioid = takeHint(*lib, *hint, "IOID");
        if (!ioid.empty() && ioid != wanted)
            continue;
        result.push_back({takeHint(*lib, *hint, "NAME"), AudioDevices::deviceName(takeHint(*lib, *hint, "DESC"))});
    }
    lib->freeHint(hints);
    return result;
}

std::string nameAt(Direction direction, int index)
{
    const std::vector<Device> list = devices(direction);
    if (index == -1) {
        for (const Device& device : list) {
            if (device.hintName == "default")
                return device.name;
        }
        return {};
    }
    // With two devices, 0 and 1 are valid; 2 and -2 both give an empty name.
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return {};
    return list[static_cast<std::size_t>(index)].name;
}

std::vector<std::string> namesOf(Direction direction)
{
    std::vector<std::string> names;
    for (Device& device : devices(direction))
        names.push_back(std::move(device.name));
    return names;
}

} // namespace

int AudioDevices::outputCount()
{
    return static_cast<int>(devices(Direction::Output).size());
}

int AudioDevices::inputCount()
{
    return static_cast<int>(devices(Direction::Input).size());
}

std::string AudioDevices::outputName(int index)
{
    return nameAt(Direction::Output, index);
}

std::string AudioDevices::inputName(int index)
{
    return nameAt(Direction::Input, index);
}

std::vector<std::string> AudioDevices::outputNames()
{
    return namesOf(Direction::Output);
}

std::vector<std::string> AudioDevices::inputNames()
{
    return namesOf(Direction::Input);
}

std::string AudioDevices::deviceName(std::string_view description)
{
    const std::string_view firstLine = description.substr(0, description.find('\n'));
    // Count characters, not bytes: a UTF-8 continuation byte never starts one.
    std::size_t characters = 0;
    std::size_t end = 0;
    // Stops only at the first byte of the 32nd character, so no character is split: 31 two-byte
    // characters keep all 62 bytes.
    for (; end < firstLine.size(); ++end) {
        const auto byte = static_cast<unsigned char>(firstLine[end]);
        if ((byte & 0xC0) != 0x80) {
            if (characters == MaxNameLength)
                break;
            ++characters;
        }
    }
    // The settings read trims a stored name, so a name ending in a blank would never be found again.
    return std::string(TextScan::trim(firstLine.substr(0, end)));
}

} // namespace korvale::platform
