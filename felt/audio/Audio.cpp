#include "felt/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "felt/core/Director.h"
#include "felt/io/FileService.h"

namespace felt {

namespace {

constexpr int kChannels = 16;

float clampUnit(float v) {
    if (!(v >= 0.0f)) return 0.0f;  // negative or NaN
    return std::min(v, 1.0f);
}

int mixVolume(float unit) { return static_cast<int>(std::lround(clampUnit(unit) * MIX_MAX_VOLUME)); }

std::string resolve(const std::string& file) { return FileService::shared().fullPathForAsset(file); }

}  // namespace

struct Audio::Device {
    struct Channel {
        int id = kInvalidId;
        float gain = 1.0f;
        Mix_Chunk* chunk = nullptr;
    };

    std::unordered_map<std::string, Mix_Chunk*> clips;  // owned, freed by ~Device
    std::vector<Channel> channels = std::vector<Channel>(kChannels);
    int nextId = 1;

    ~Device() {
        Mix_HaltChannel(-1);
        for (auto& [name, chunk] : clips) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        Mix_Quit();
    }

    Mix_Chunk* clip(const std::string& file) {
        auto it = clips.find(file);
        if (it != clips.end()) return it->second;
        Mix_Chunk* chunk = Mix_LoadWAV(resolve(file).c_str());
        if (!chunk) return nullptr;
        clips.emplace(file, chunk);
        return chunk;
    }

    // The channel still playing the sound `id`, or -1 when it has finished or was replaced.
    int channelOf(int id) const {
        if (id == kInvalidId) return -1;
        for (int c = 0; c < static_cast<int>(channels.size()); ++c)
            if (channels[c].id == id) return Mix_Playing(c) ? c : -1;
        return -1;
    }
};

Audio& Audio::shared() {
    static Audio instance;
    return instance;
}

Audio::Audio() = default;

Audio::~Audio() {
    settle();
    device_.reset();
    if (subsystemOpen_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool Audio::openSubsystem() {
    if (subsystemOpen_) return true;
    if (deviceFailed_) return false;
    // On the game thread: SDL's subsystem counts are not safe to change from two threads.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        deviceFailed_ = true;
        return false;
    }
    subsystemOpen_ = true;
    return true;
}

bool Audio::ensureDevice() {
    if (device_) return true;
    if (deviceFailed_ || !subsystemOpen_) return false;
    deviceFailed_ = true;
    Mix_Init(MIX_INIT_OGG);
    // A driver with no sound card behind it sleeps one buffer per round and closing waits up to
    // three of them: a short buffer keeps a headless run's exit quick. A real device keeps 23 ms.
    const char* driver = SDL_GetCurrentAudioDriver();
    const bool silent = driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0);
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, silent ? 256 : 1024) != 0) {
        Mix_Quit();
        return false;
    }
    Mix_AllocateChannels(kChannels);
    device_ = std::make_unique<Device>();
    deviceFailed_ = false;
    return true;
}

bool Audio::ensureDeviceNow() {
    settle();
    if (openSubsystem() && ensureDevice()) return true;
    releaseFailedSubsystem();
    return false;
}

void Audio::releaseFailedSubsystem() {
    settle();
    // A driver that found no device may keep a thread that polls for one (ALSA does, every
    // second): a silent game should not pay for it.
    if (device_ || !deviceFailed_ || !subsystemOpen_) return;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemOpen_ = false;
}

void Audio::preloadLoop() {
    std::unique_lock<std::mutex> lock(workMutex_);
    while (!queued_.empty()) {
        const std::string file = std::move(queued_.front());
        queued_.pop_front();
        lock.unlock();
        if (ensureDevice()) device_->clip(file);
        lock.lock();
    }
    // Subsystems start and stop on the game thread only: it lets go of a driver with no device.
    if (!device_) Director::post([this] { releaseFailedSubsystem(); });
    working_ = false;
    workDone_.notify_all();
}

void Audio::settle() const {
    std::unique_lock<std::mutex> lock(workMutex_);
    workDone_.wait(lock, [this] { return !working_; });
    lock.unlock();
    if (worker_.joinable()) worker_.join();
}

bool Audio::isDeviceOpen() const {
    settle();
    return device_ != nullptr;
}

void Audio::preload(const std::string& file) {
    {
        std::lock_guard<std::mutex> lock(workMutex_);
        if (working_) {
            queued_.push_back(file);
            return;
        }
    }
    // The worker is idle or gone: join what is left of it before starting another.
    settle();
    if (!openSubsystem()) return;
    if (device_ && device_->clips.count(file)) return;
    std::lock_guard<std::mutex> lock(workMutex_);
    queued_.push_back(file);
    working_ = true;
    worker_ = std::thread([this] {
        preloadLoop();
        SDL_TLSCleanup();  // SDL's per-thread error text of a file that did not decode
    });
}

void Audio::unload(const std::string& file) {
    settle();
    if (!device_) return;
    auto it = device_->clips.find(file);
    if (it == device_->clips.end()) return;
    for (int c = 0; c < static_cast<int>(device_->channels.size()); ++c) {
        auto& channel = device_->channels[c];
        if (channel.chunk == it->second) {
            Mix_HaltChannel(c);
            channel = {};
        }
    }
    Mix_FreeChunk(it->second);
    device_->clips.erase(it);
}

int Audio::play(const std::string& file, bool loop, float volume) {
    if (!ensureDeviceNow()) return kInvalidId;
    Mix_Chunk* chunk = device_->clip(file);
    if (!chunk) return kInvalidId;
    const int c = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (c < 0 || c >= static_cast<int>(device_->channels.size())) return kInvalidId;
    const float gain = clampUnit(volume);
    Mix_Volume(c, mixVolume(gain * effectsVolume_));
    const int id = device_->nextId++;
    device_->channels[c] = {id, gain, chunk};
    return id;
}

void Audio::stop(int id) {
    settle();
    if (!device_) return;
    const int c = device_->channelOf(id);
    if (c < 0) return;
    Mix_HaltChannel(c);
    device_->channels[c] = {};
}

bool Audio::isPlaying(int id) const {
    settle();
    return device_ && device_->channelOf(id) >= 0;
}

void Audio::stopAll() {
    settle();
    if (!device_) return;
    Mix_HaltChannel(-1);
    std::fill(device_->channels.begin(), device_->channels.end(), Device::Channel{});
}

void Audio::pauseAll() {
    settle();
    if (device_) Mix_Pause(-1);
}

void Audio::resumeAll() {
    settle();
    if (device_) Mix_Resume(-1);
}

void Audio::end() {
    settle();
    device_.reset();
    if (subsystemOpen_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemOpen_ = false;
    deviceFailed_ = false;
}

void Audio::setEffectsVolume(float volume) {
    effectsVolume_ = clampUnit(volume);
    settle();
    if (!device_) return;
    for (int c = 0; c < static_cast<int>(device_->channels.size()); ++c)
        if (device_->channels[c].id != kInvalidId)
            Mix_Volume(c, mixVolume(device_->channels[c].gain * effectsVolume_));
}

}  // namespace felt
