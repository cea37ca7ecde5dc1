// felt::Audio (felt/audio/Audio.h) on SDL's audio device and SDL2_mixer.
//
// Threads: the game thread queues commands; the sound worker (one thread, started by the first
// command and ended by the destructor) carries them out and is the only thread that calls SDL's
// audio functions and SDL2_mixer. Without threads (the browser build) the game thread carries them
// out itself, in runs queued through felt::Worker, between frames. SDL keeps one start count per subsystem, so the audio count
// changing here never touches the video subsystem the game thread started. SDL's own audio thread
// reports finished channels through channelFinished.
#include "felt/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "felt/backend/SdlSupport.h"
#include "felt/base/Log.h"
#include "felt/io/FileService.h"

namespace felt {

namespace {

constexpr int kChannels = 16;
// The sound worker's niceness (0 is the game thread's, 19 the least share of the processors).
constexpr int kWorkerNice = 10;

float clampUnit(float v) {
    if (!(v >= 0.0f)) return 0.0f;  // negative or NaN
    return std::min(v, 1.0f);
}

int mixVolume(float unit) {
    return static_cast<int>(std::lround(clampUnit(unit) * MIX_MAX_VOLUME));
}

// A driver that lists no device (ALSA without a card) may still open one that a configuration names;
// asked directly, it answers at once, before the mixer starts.
bool unlistedDeviceOpens() {
    SDL_AudioSpec wanted{};
    wanted.freq = MIX_DEFAULT_FREQUENCY;
    wanted.format = MIX_DEFAULT_FORMAT;
    wanted.channels = 2;
    wanted.samples = 1024;
    const SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, SDL_AUDIO_ALLOW_ANY_CHANGE);
    if (device == 0) return false;
    SDL_CloseAudioDevice(device);
    return true;
}

}  // namespace

// The open device and its clips. Worker only.
struct Audio::Device {
    struct Channel {
        int id = kInvalidId;
        float gain = 1.0f;
        Mix_Chunk* chunk = nullptr;
    };

    std::unordered_map<std::string, Mix_Chunk*> clips;  // by name, owned, freed by ~Device
    std::vector<Channel> channels = std::vector<Channel>(kChannels);

    ~Device() {
        Mix_HaltChannel(-1);
        for (auto& [name, chunk] : clips) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        Mix_Quit();
    }

    Mix_Chunk* clip(const std::string& name, const std::string& path) {
        auto it = clips.find(name);
        if (it != clips.end()) return it->second;
        Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
        if (!chunk) {
            std::error_code ec;
            log::cannotLoad(path, std::filesystem::exists(path, ec) ? "not a sound clip" : "no such file");
            return nullptr;
        }
        clips.emplace(name, chunk);
        return chunk;
    }

    int channelOf(int id) const {
        for (int c = 0; c < static_cast<int>(channels.size()); ++c)
            if (channels[c].id == id) return c;
        return -1;
    }
};

Audio& Audio::shared() {
    static Audio instance;
    return instance;
}

Audio::Audio() : channelIds_(kChannels, kInvalidId) {}

Audio::~Audio() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wakeWorker_.notify_all();
    if (!Worker::hasThreads()) {
        // Whatever is still queued, then the device closed, as the thread would end.
        held_ = false;
        drainQueue();
        closeDevice();
        return;
    }
    if (worker_.joinable()) worker_.join();
}

// --- the game thread ----------------------------------------------------------------------------

void Audio::submit(Command command) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(command));
        startWorker();
    }
    wakeWorker_.notify_one();
}

void Audio::startWorker() {
    if (!workerStarted_) {
        workerStarted_ = true;
        workerVolume_ = effectsVolume_;  // handed over with the worker's start
        if (Worker::hasThreads()) {
            worker_ = Worker([this] {
#ifndef __EMSCRIPTEN__
                // Behind the game thread and the image decoders, which the first frame waits for:
                // starting a device and decoding clips can wait for a moment the processors are free.
                ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kWorkerNice);
#endif
                workerLoop();
                SDL_TLSCleanup();  // SDL's per-thread error text of a file that did not decode
            });
            return;
        }
    }
    if (Worker::hasThreads() || drainQueued_ || held_ || queue_.empty()) return;
    drainQueued_ = true;
    Worker([this] {
        drainQueued_ = false;
        drainQueue();
    }).detach();
}

void Audio::preload(const std::string& file) {
    // The dummy driver (headless runs, tests) plays to nothing: decoding ahead of a play that may
    // never come would only cost the start-up. Its clips decode on their first play.
    if (const char* driver = SDL_GetHint(SDL_HINT_AUDIODRIVER); driver && std::strcmp(driver, "dummy") == 0)
        return;
    submit(
        {.kind = Command::Kind::PRELOAD, .name = file, .path = FileService::shared().fullPathForAsset(file)});
}

void Audio::unload(const std::string& file) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::erase_if(live_, [&](const auto& entry) { return entry.second == file; });
    }
    submit({.kind = Command::Kind::UNLOAD, .name = file});
}

int Audio::play(const std::string& file, bool loop, float volume) {
    const int id = nextId_++;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (deviceFailed_) return kInvalidId;
        live_[id] = file;
    }
    submit({.kind = Command::Kind::PLAY,
            .name = file,
            .path = FileService::shared().fullPathForAsset(file),
            .id = id,
            .loop = loop,
            .value = clampUnit(volume)});
    return id;
}

void Audio::stop(int id) {
    if (id == kInvalidId) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!live_.erase(id)) return;
    }
    submit({.kind = Command::Kind::STOP, .id = id});
}

bool Audio::isPlaying(int id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return id != kInvalidId && live_.count(id) != 0;
}

void Audio::stopAll() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        live_.clear();
    }
    submit({.kind = Command::Kind::STOP_ALL});
}

void Audio::pauseAll() {
    submit({.kind = Command::Kind::PAUSE});
}

void Audio::resumeAll() {
    submit({.kind = Command::Kind::RESUME});
}

void Audio::end() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        live_.clear();
        deviceFailed_ = false;  // the next call may try again
        if (!workerStarted_) return;
    }
    submit({.kind = Command::Kind::END});
}

void Audio::setEffectsVolume(float volume) {
    effectsVolume_ = clampUnit(volume);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!workerStarted_) return;  // the worker starts with the value
    queue_.push_back({.kind = Command::Kind::VOLUME, .value = effectsVolume_});
    startWorker();
    wakeWorker_.notify_one();
}

void Audio::holdWork() {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = true;
}

void Audio::releaseWork() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = false;
        if (workerStarted_) startWorker();  // without threads: the run the hold kept back
    }
    wakeWorker_.notify_all();
}

bool Audio::isDeviceOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return deviceOpen_;
}

void Audio::finishPendingWork() const {
    if (!Worker::hasThreads()) {
        // The game thread is the worker: nothing else would carry the queue out.
        const_cast<Audio*>(this)->drainQueue();
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

// --- the worker ---------------------------------------------------------------------------------

void Audio::workerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wakeWorker_.wait(lock, [this] { return stopping_ || (!held_ && !queue_.empty()); });
        if (queue_.empty()) break;  // stopping, and nothing left to do
        std::deque<Command> batch;
        batch.swap(queue_);
        busy_ = true;
        lock.unlock();
        for (const Command& command : batch) carryOut(command);
        lock.lock();
        busy_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
    lock.unlock();
    closeDevice();
    lock.lock();
    idle_.notify_all();
}

void Audio::drainQueue() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!held_ && !queue_.empty()) {
        std::deque<Command> batch;
        batch.swap(queue_);
        lock.unlock();
        for (const Command& command : batch) carryOut(command);
        lock.lock();
    }
}

void Audio::carryOut(const Command& command) {
    using Kind = Command::Kind;
    switch (command.kind) {
        case Kind::PRELOAD:
            if (ensureDevice()) device_->clip(command.name, command.path);
            break;
        case Kind::PLAY:
            playNow(command);
            break;
        case Kind::UNLOAD:
            if (device_) {
                auto it = device_->clips.find(command.name);
                if (it == device_->clips.end()) break;
                for (int c = 0; c < kChannels; ++c)
                    if (device_->channels[c].chunk == it->second) {
                        Mix_HaltChannel(c);
                        device_->channels[c] = {};
                    }
                Mix_FreeChunk(it->second);
                device_->clips.erase(it);
            }
            break;
        case Kind::STOP:
            if (device_)
                if (const int c = device_->channelOf(command.id); c >= 0) {
                    Mix_HaltChannel(c);
                    device_->channels[c] = {};
                }
            break;
        case Kind::STOP_ALL:
            if (device_) {
                Mix_HaltChannel(-1);
                std::fill(device_->channels.begin(), device_->channels.end(), Device::Channel{});
            }
            break;
        case Kind::PAUSE:
            if (device_) Mix_Pause(-1);
            break;
        case Kind::RESUME:
            if (device_) Mix_Resume(-1);
            break;
        case Kind::VOLUME:
            workerVolume_ = command.value;
            if (device_)
                for (int c = 0; c < kChannels; ++c)
                    if (device_->channels[c].id != kInvalidId)
                        Mix_Volume(c, mixVolume(device_->channels[c].gain * workerVolume_));
            break;
        case Kind::END: {
            closeDevice();
            workerFailed_ = false;
            std::lock_guard<std::mutex> lock(mutex_);
            deviceFailed_ = false;
            break;
        }
    }
}

void Audio::playNow(const Command& command) {
    const auto forget = [this, id = command.id] {
        std::lock_guard<std::mutex> lock(mutex_);
        live_.erase(id);
    };
    {
        // Stopped (or forgotten by end() or unload()) before its turn came: it never starts.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!live_.count(command.id)) return;
    }
    Mix_Chunk* chunk = ensureDevice() ? device_->clip(command.name, command.path) : nullptr;
    const int c = chunk ? Mix_PlayChannelTimed(-1, chunk, command.loop ? -1 : 0, -1) : -1;
    if (c < 0 || c >= kChannels) {
        forget();
        return;
    }
    Mix_Volume(c, mixVolume(command.value * workerVolume_));
    device_->channels[c] = {command.id, command.value, chunk};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        channelIds_[c] = command.id;
    }
    // A clip shorter than the time it took to note its channel has ended unreported.
    if (!Mix_Playing(c)) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (channelIds_[c] == command.id) {
            channelIds_[c] = kInvalidId;
            live_.erase(command.id);
        }
    }
}

void Audio::channelFinished(int channel) {
    Audio& audio = shared();
    std::lock_guard<std::mutex> lock(audio.mutex_);
    if (channel < 0 || channel >= kChannels) return;
    audio.live_.erase(audio.channelIds_[channel]);
    audio.channelIds_[channel] = kInvalidId;
}

bool Audio::ensureDevice() {
    if (device_) return true;
    if (workerFailed_) return false;
    workerFailed_ = true;
    const auto failed = [this] {
        // A driver that found no device may keep a thread that polls for one (ALSA does, waking ten
        // times a second): a silent game lets go of it. Stopping it waits for that thread.
        if (subsystemOpen_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemOpen_ = false;
        std::lock_guard<std::mutex> lock(mutex_);
        deviceFailed_ = true;
        live_.clear();
        return false;
    };
    if (!subsystemOpen_) {
        // Where no PulseAudio server can be, trying it would map libpulse and the score of libraries
        // it brings, for good (2 MB), to find that out.
        if (const std::string drivers = sdl::audioDriverChoice(); !drivers.empty())
            SDL_SetHint(SDL_HINT_AUDIODRIVER, drivers.c_str());
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return failed();
        subsystemOpen_ = true;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    if (SDL_GetNumAudioDevices(0) <= 0 && !unlistedDeviceOpens()) return failed();
    Mix_Init(MIX_INIT_OGG);
    // A driver with no sound card behind it sleeps one buffer per round and closing waits up to
    // three of them: a short buffer keeps a headless run's exit quick. A real device keeps 23 ms.
    const bool silent = driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0);
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, silent ? 256 : 1024) != 0) {
        Mix_Quit();
        return failed();
    }
    Mix_AllocateChannels(kChannels);
    Mix_ChannelFinished(&Audio::channelFinished);
    device_ = std::make_unique<Device>();
    workerFailed_ = false;
    std::lock_guard<std::mutex> lock(mutex_);
    deviceOpen_ = true;
    return true;
}

void Audio::closeDevice() {
    if (device_) {
        Mix_ChannelFinished(nullptr);
        device_.reset();
    }
    if (subsystemOpen_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemOpen_ = false;
    std::lock_guard<std::mutex> lock(mutex_);
    deviceOpen_ = false;
    std::fill(channelIds_.begin(), channelIds_.end(), kInvalidId);
}

}  // namespace felt
