// The agent's wave device module: device counts and names through ALSA, loaded only by the
// wave-out and wave-in tests.
#include <algorithm>
#include <cstring>
#include <string>

#include "agent/modules/ModuleEntry.h"
#include "foundation/MultimediaAPI.h"

KORVALE_MODULE_ENTRY int bkKorvaleTesterWaveDeviceCount(int output)
{
    return output ? korvale::foundation::MultimediaAPI::waveOutGetNumDevs()
                  : korvale::foundation::MultimediaAPI::waveInGetNumDevs();
}

KORVALE_MODULE_ENTRY int bkKorvaleTesterWaveDeviceName(int output, int deviceNumber, char* buffer, int size)
{
    const std::string name = output ? korvale::foundation::MultimediaAPI::WaveOutDeviceName(deviceNumber)
                                    : korvale::foundation::MultimediaAPI::WaveInDeviceName(deviceNumber);
    if (buffer && size > 0) {
        const std::size_t copied = std::min(name.size(), static_cast<std::size_t>(size - 1));
        std::memcpy(buffer, name.data(), copied);
        buffer[copied] = '\0';
    }
    return static_cast<int>(name.size());
}
