#include "platform/SoundPlayer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <alsa/asoundlib.h>
#include <sndfile.h>

namespace platform {

// What the player and its playing threads share; a thread keeps it alive until it ends.
struct SoundPlayer::Shared {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
    std::shared_ptr<std::atomic<bool>> current; // the stop flag of the sound that plays now
};

namespace {

constexpr sf_count_t kFramesPerWrite = 1024;
// A wave file names its own format: keep what it asks of the device within sane bounds.
constexpr int kMaxChannels = 8;
constexpr int kMaxRate = 384000;
constexpr unsigned kLatencyMicroseconds = 100000;

void playFile(SNDFILE* sound, SF_INFO info, std::shared_ptr<std::atomic<bool>> stopped)
{
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) == 0) {
        if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
                               static_cast<unsigned>(info.channels), static_cast<unsigned>(info.samplerate), 1,
                               kLatencyMicroseconds)
            == 0) {
            std::vector<short> frames(static_cast<std::size_t>(kFramesPerWrite * info.channels));
            bool failed = false;
            while (!stopped->load() && !failed) {
                const sf_count_t read = sf_readf_short(sound, frames.data(), kFramesPerWrite);
                if (read <= 0)
                    break;
                const short* next = frames.data();
                snd_pcm_uframes_t left = static_cast<snd_pcm_uframes_t>(read);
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
    sf_close(sound);
    stopped->store(true);
}

} // namespace

SoundPlayer::SoundPlayer()
    : m_shared(std::make_shared<Shared>())
{
}

SoundPlayer::~SoundPlayer()
{
    stop();
    // A thread stuck in the device ends on its own later; the process does not wait for it long.
    std::unique_lock lock(m_shared->mutex);
    m_shared->ended.wait_for(lock, std::chrono::seconds(1), [this] { return m_shared->running == 0; });
}

bool SoundPlayer::play(const std::filesystem::path& file)
{
    stop();
    SF_INFO info{};
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
    if (!sound)
        return false;
    if (info.channels < 1 || info.channels > kMaxChannels || info.samplerate < 1 || info.samplerate > kMaxRate) {
        sf_close(sound);
        return false;
    }
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->current = stopped;
        ++m_shared->running;
    }
    std::thread([sound, info, stopped, shared = m_shared] {
        playFile(sound, info, stopped);
        const std::lock_guard lock(shared->mutex);
        --shared->running;
        shared->ended.notify_all();
    }).detach();
    return true;
}

void SoundPlayer::stop()
{
    const std::lock_guard lock(m_shared->mutex);
    if (m_shared->current)
        m_shared->current->store(true);
    m_shared->current.reset();
}

bool SoundPlayer::isPlaying() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->current && !m_shared->current->load();
}

} // namespace platform
