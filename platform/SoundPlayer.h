#pragma once

#include <filesystem>
#include <memory>

namespace korvale::platform {

/// Plays a wave file asynchronously on ALSA's default device, decoded with libsndfile on a thread
/// of its own: the PlaySound of a file with SND_ASYNC, and its stop. A new play stops the last.
class SoundPlayer final {
public:
    SoundPlayer();
    /// Stops what plays and waits a little for its thread to let the device go.
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    /// Stops the last sound and starts the file from its beginning; false when the file cannot be
    /// read as sound (nothing plays then).
    bool play(const std::filesystem::path& file);
    /// Stops the sound at once; returns without waiting for the device.
    void stop();
    /// True while a sound is being played.
    bool isPlaying() const;

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

} // namespace korvale::platform
