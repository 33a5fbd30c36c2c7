/*
 * Passes each question about wave devices straight to platform::AudioDevices, keeping nothing
 * between calls, and turns device numbers into positions.
 */
#include "foundation/MultimediaAPI.h"

#include "platform/AudioDevices.h"

namespace korvale::foundation::MultimediaAPI {

std::int32_t waveOutGetNumDevs()
{
    return platform::AudioDevices::outputCount();
}

std::int32_t waveInGetNumDevs()
{
    return platform::AudioDevices::inputCount();
}

// Numbers start at 1 and positions at 0: device 1 is position 0, and the mapper's 0 is passed on
// as -1.
std::string WaveOutDeviceName(std::int32_t deviceNumber)
{
    return platform::AudioDevices::outputName(deviceNumber - 1);
}

std::string WaveInDeviceName(std::int32_t deviceNumber)
{
    return platform::AudioDevices::inputName(deviceNumber - 1);
}

std::vector<std::string> WaveOutDeviceNames()
{
    return platform::AudioDevices::outputNames();
}

std::vector<std::string> WaveInDeviceNames()
{
    return platform::AudioDevices::inputNames();
}

} // namespace korvale::foundation::MultimediaAPI
