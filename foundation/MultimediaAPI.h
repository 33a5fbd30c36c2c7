#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Wave (audio) device names by number, as the editor lists them and the agent compares them.
namespace korvale::foundation::MultimediaAPI {

/// Number of wave-out (audio output) devices present now.
std::int32_t waveOutGetNumDevs();
/// Number of wave-in (audio input) devices present now.
std::int32_t waveInGetNumDevs();
/// Name of wave-out device DeviceNumber (from 1; 0 asks for the mapper); empty when unknown.
std::string WaveOutDeviceName(std::int32_t deviceNumber);
/// Name of wave-in device DeviceNumber (from 1; 0 asks for the mapper); empty when unknown.
std::string WaveInDeviceName(std::int32_t deviceNumber);

/// The names of every wave-out device in device order (item k - 1 is device k), from one look at
/// the devices: what a caller that lists them all asks instead of each name in turn.
std::vector<std::string> WaveOutDeviceNames();
/// The same for the wave-in devices.
std::vector<std::string> WaveInDeviceNames();

} // namespace korvale::foundation::MultimediaAPI
