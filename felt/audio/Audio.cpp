#include "felt/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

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
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
Audio::~Audio() = default;

bool Audio::ensureDevice() {
    if (device_) return true;
    if (deviceFailed_) return false;
    deviceFailed_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(kChannels);
    device_ = std::make_unique<Device>();
    deviceFailed_ = false;
    return true;
}

bool Audio::isDeviceOpen() const { return device_ != nullptr; }

void Audio::preload(const std::string& file) {
    if (ensureDevice()) device_->clip(file);
}

void Audio::unload(const std::string& file) {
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
    if (!ensureDevice()) return kInvalidId;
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
    if (!device_) return;
    const int c = device_->channelOf(id);
    if (c < 0) return;
    Mix_HaltChannel(c);
    device_->channels[c] = {};
}

bool Audio::isPlaying(int id) const { return device_ && device_->channelOf(id) >= 0; }

void Audio::stopAll() {
    if (!device_) return;
    Mix_HaltChannel(-1);
    std::fill(device_->channels.begin(), device_->channels.end(), Device::Channel{});
}

void Audio::pauseAll() {
    if (device_) Mix_Pause(-1);
}

void Audio::resumeAll() {
    if (device_) Mix_Resume(-1);
}

void Audio::end() {
    device_.reset();
    deviceFailed_ = false;
}

void Audio::setEffectsVolume(float volume) {
    effectsVolume_ = clampUnit(volume);
    if (!device_) return;
    for (int c = 0; c < static_cast<int>(device_->channels.size()); ++c)
        if (device_->channels[c].id != kInvalidId)
            Mix_Volume(c, mixVolume(device_->channels[c].gain * effectsVolume_));
}

}  // namespace felt
