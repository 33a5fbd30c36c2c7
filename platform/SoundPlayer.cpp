#include "platform/SoundPlayer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <dlfcn.h>

#include "platform/Environment.h"

namespace korvale::platform {

// What the player and its playing threads share; a thread keeps it alive until it ends.
struct SoundPlayer::Shared {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
    std::shared_ptr<std::atomic<bool>> current; // the stop flag of the sound that plays now
};

namespace {

using OpenFn = void* (*)(const char*);
using PlayFn = void (*)(void*, std::atomic<bool>*);

struct Module {
    OpenFn open = nullptr;
    PlayFn play = nullptr;
};

// The module beside the program, opened once on the first play and kept.
const Module& soundModule()
{
    static const Module module = [] {
        Module loaded;
        const auto path = Environment::programFolder() / "korvale_sound.so";
        if (void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            loaded.open = reinterpret_cast<OpenFn>(::dlsym(handle, "korvale_sound_open"));
            loaded.play = reinterpret_cast<PlayFn>(::dlsym(handle, "korvale_sound_play"));
        }
        return loaded;
    }();
    return module;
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
    const Module& module = soundModule();
    if (!module.open || !module.play)
        return false;
    void* sound = module.open(file.c_str());
    if (!sound)
        return false;
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->current = stopped;
        ++m_shared->running;
    }
    std::thread([play = module.play, sound, stopped, shared = m_shared] {
        play(sound, stopped.get());
        stopped->store(true);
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

} // namespace korvale::platform
