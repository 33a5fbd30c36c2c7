#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvale::platform {

/// The wave-out and wave-in devices: the PCM devices ALSA's device hints list for playback and for
/// capture (a hint without a direction counts for both), in hint order. Enumerated anew on every
/// call, since devices may appear while a caller waits for one.
class AudioDevices final {
public:
    AudioDevices() = delete;

    /// Longest device name, as Windows reports names in a device's capabilities.
    static constexpr std::size_t MaxNameLength = 31;

    /// Number of wave-out devices.
    static int outputCount();
    /// Number of wave-in devices.
    static int inputCount();
    /// Name of wave-out device index (from 0); -1 is the mapper (ALSA's "default" device, empty when
    /// it has no hint); empty beyond the last device.
    static std::string outputName(int index);
    /// Name of wave-in device index, with the same rules as outputName.
    static std::string inputName(int index);

    /// Names of all wave-out devices, in device order.
    static std::vector<std::string> outputNames();
    /// Names of all wave-in devices, in device order.
    static std::vector<std::string> inputNames();

    /// A hint description made into a device name: its first line cut to MaxNameLength characters,
    /// without blanks at either end, as a settings file gives a stored name back.
    static std::string deviceName(std::string_view description);
};

} // namespace korvale::platform
