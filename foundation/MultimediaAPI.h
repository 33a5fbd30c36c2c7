#pragma once

#include <cstdint>
#include <string>

// Wave (audio) device names by number, as the editor lists them and the agent compares them.
namespace MultimediaAPI {

/// Number of wave-out (audio output) devices present now.
std::int32_t waveOutGetNumDevs();
/// Number of wave-in (audio input) devices present now.
std::int32_t waveInGetNumDevs();
/// Name of wave-out device DeviceNumber (from 1; 0 asks for the mapper); empty when unknown.
std::string WaveOutDeviceName(std::int32_t deviceNumber);
/// Name of wave-in device DeviceNumber (from 1; 0 asks for the mapper); empty when unknown.
std::string WaveInDeviceName(std::int32_t deviceNumber);

} // namespace MultimediaAPI
