// The sound player's decoding and playing: libsndfile and ALSA bring many libraries with them, so
// they live in this module, which the player opens on the first sound it plays.
#include <atomic>
#include <vector>

#include <alsa/asoundlib.h>
#include <sndfile.h>

namespace {

constexpr sf_count_t kFramesPerWrite = 1024;
// A wave file names its own format: keep what it asks of the device within sane bounds.
constexpr int kMaxChannels = 8;
constexpr int kMaxRate = 384000;
constexpr unsigned kLatencyMicroseconds = 100000;

struct Sound {
    SNDFILE* file = nullptr;
    SF_INFO info{};
};

} // namespace

// An opened sound file, or null when the file cannot be read as sound.
extern "C" __attribute__((visibility("default"))) void* korvale_sound_open(const char* path)
{
    auto* sound = new Sound;
    sound->file = sf_open(path, SFM_READ, &sound->info);
    const SF_INFO& info = sound->info;
    if (sound->file && info.channels >= 1 && info.channels <= kMaxChannels && info.samplerate >= 1
        && info.samplerate <= kMaxRate)
        return sound;
    if (sound->file)
        sf_close(sound->file);
    delete sound;
    return nullptr;
}

// Plays an opened sound on ALSA's default device until its end or until stopped turns true, then
// closes it.
extern "C" __attribute__((visibility("default"))) void korvale_sound_play(void* opened, std::atomic<bool>* stopped)
{
    auto* sound = static_cast<Sound*>(opened);
    const SF_INFO info = sound->info;
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) == 0) {
        if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
                               static_cast<unsigned>(info.channels), static_cast<unsigned>(info.samplerate), 1,
                               kLatencyMicroseconds)
            == 0) {
            std::vector<short> frames(static_cast<std::size_t>(kFramesPerWrite * info.channels));
            bool failed = false;
            while (!stopped->load() && !failed) {
                const sf_count_t read = sf_readf_short(sound->file, frames.data(), kFramesPerWrite);
                if (read <= 0)
                    break;
                const short* next = frames.data();
                auto left = static_cast<snd_pcm_uframes_t>(read);
                while (left > 0 && !stopped->load()) {
                    snd_pcm_sframes_t written = snd_pcm_writei(pcm, next, left);
                    if (written < 0)
                        written = snd_pcm_recover(pcm, static_cast<int>(written), 1);
                    if (written < 0) {
                        failed = true;
                        break;
                    }
                    left -= static_cast<snd_pcm_uframes_t>(written);
                    next += written * info.channels;
                }
            }
            if (stopped->load() || failed)
                snd_pcm_drop(pcm);
            else
                snd_pcm_drain(pcm);
        }
        snd_pcm_close(pcm);
    }
    sf_close(sound->file);
    delete sound;
}
