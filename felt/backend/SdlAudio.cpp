// felt::Audio (felt/audio/Audio.h) on SDL's audio device and SDL2_mixer, which is opened at run time.
#include "felt/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "felt/base/Log.h"
#include "felt/core/Director.h"
#include "felt/io/FileService.h"

namespace felt {

namespace {

constexpr int kChannels = 16;

float clampUnit(float v) {
    if (!(v >= 0.0f)) return 0.0f;  // negative or NaN
    return std::min(v, 1.0f);
}

int mixVolume(float unit) {
    return static_cast<int>(std::lround(clampUnit(unit) * MIX_MAX_VOLUME));
}

std::string resolve(const std::string& file) {
    return FileService::shared().fullPathForAsset(file);
}

// SDL2_mixer, opened when the device is (on the preload worker as a rule): with its decoders it
// brings over a dozen shared objects (FluidSynth, GLib, JACK, ...) that the start-up of the game
// need not wait for. Loaded once and kept; no sound when it is not there.
struct Mixer {
    int (*Init)(int) = nullptr;
    void (*Quit)() = nullptr;
    int (*OpenAudio)(int, Uint16, int, int) = nullptr;
    void (*CloseAudio)() = nullptr;
    int (*AllocateChannels)(int) = nullptr;
    Mix_Chunk* (*LoadWAV_RW)(SDL_RWops*, int) = nullptr;
    void (*FreeChunk)(Mix_Chunk*) = nullptr;
    int (*HaltChannel)(int) = nullptr;
    int (*Playing)(int) = nullptr;
    int (*PlayChannelTimed)(int, Mix_Chunk*, int, int) = nullptr;
    int (*Volume)(int, int) = nullptr;
    void (*Pause)(int) = nullptr;
    void (*Resume)(int) = nullptr;

    // The worker or the game thread, never both at once (Audio's rule for the device).
    bool load() {
        if (tried) return loaded;
        tried = true;
#ifdef __EMSCRIPTEN__
        // The browser build has no shared libraries: SDL2_mixer is linked in.
        Init = Mix_Init, Quit = Mix_Quit, OpenAudio = Mix_OpenAudio, CloseAudio = Mix_CloseAudio;
        AllocateChannels = Mix_AllocateChannels, LoadWAV_RW = Mix_LoadWAV_RW, FreeChunk = Mix_FreeChunk;
        HaltChannel = Mix_HaltChannel, Playing = Mix_Playing, PlayChannelTimed = Mix_PlayChannelTimed;
        Volume = Mix_Volume, Pause = Mix_Pause, Resume = Mix_Resume;
        loaded = true;
#else
        void* library = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) return false;
        auto bind = [library](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            return function != nullptr;
        };
        loaded = bind(Init, "Mix_Init") && bind(Quit, "Mix_Quit") && bind(OpenAudio, "Mix_OpenAudio") &&
                 bind(CloseAudio, "Mix_CloseAudio") && bind(AllocateChannels, "Mix_AllocateChannels") &&
                 bind(LoadWAV_RW, "Mix_LoadWAV_RW") && bind(FreeChunk, "Mix_FreeChunk") &&
                 bind(HaltChannel, "Mix_HaltChannel") && bind(Playing, "Mix_Playing") &&
                 bind(PlayChannelTimed, "Mix_PlayChannelTimed") && bind(Volume, "Mix_Volume") &&
                 bind(Pause, "Mix_Pause") && bind(Resume, "Mix_Resume");
#endif
        return loaded;
    }

    bool tried = false;
    bool loaded = false;
};

Mixer mixer;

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
        mixer.HaltChannel(-1);
        for (auto& [name, chunk] : clips) mixer.FreeChunk(chunk);
        mixer.CloseAudio();
        mixer.Quit();
    }

    Mix_Chunk* clip(const std::string& file) {
        auto it = clips.find(file);
        if (it != clips.end()) return it->second;
        const std::string path = resolve(file);
        Mix_Chunk* chunk = mixer.LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
        if (!chunk) {
            std::error_code ec;
            log::cannotLoad(path, std::filesystem::exists(path, ec) ? "not a sound clip" : "no such file");
            return nullptr;
        }
        clips.emplace(file, chunk);
        return chunk;
    }

    // The channel still playing the sound `id`, or -1 when it has finished or was replaced.
    int channelOf(int id) const {
        if (id == kInvalidId) return -1;
        for (int c = 0; c < static_cast<int>(channels.size()); ++c)
            if (channels[c].id == id) return mixer.Playing(c) ? c : -1;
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
    if (!mixer.load()) return false;
    mixer.Init(MIX_INIT_OGG);
    // A driver with no sound card behind it sleeps one buffer per round and closing waits up to
    // three of them: a short buffer keeps a headless run's exit quick. A real device keeps 23 ms.
    const char* driver = SDL_GetCurrentAudioDriver();
    const bool silent = driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0);
    if (mixer.OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, silent ? 256 : 1024) != 0) {
        mixer.Quit();
        return false;
    }
    mixer.AllocateChannels(kChannels);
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
    // The worker ends once its queue is empty: joining it is waiting for the queue (and where there
    // are no threads, running it).
    if (worker_.joinable()) worker_.join();
    std::unique_lock<std::mutex> lock(workMutex_);
    workDone_.wait(lock, [this] { return !working_; });
}

bool Audio::isDeviceOpen() const {
    settle();
    return device_ != nullptr;
}

void Audio::preload(const std::string& file) {
    // The dummy driver (headless runs, tests) plays to nothing: decoding ahead of a play that may
    // never come would only cost the start-up. Its clips decode on their first play.
    if (const char* driver = SDL_GetHint(SDL_HINT_AUDIODRIVER); driver && std::strcmp(driver, "dummy") == 0)
        return;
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
    worker_ = Worker([this] {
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
            mixer.HaltChannel(c);
            channel = {};
        }
    }
    mixer.FreeChunk(it->second);
    device_->clips.erase(it);
}

int Audio::play(const std::string& file, bool loop, float volume) {
    if (!ensureDeviceNow()) return kInvalidId;
    Mix_Chunk* chunk = device_->clip(file);
    if (!chunk) return kInvalidId;
    const int c = mixer.PlayChannelTimed(-1, chunk, loop ? -1 : 0, -1);
    if (c < 0 || c >= static_cast<int>(device_->channels.size())) return kInvalidId;
    const float gain = clampUnit(volume);
    mixer.Volume(c, mixVolume(gain * effectsVolume_));
    const int id = device_->nextId++;
    device_->channels[c] = {id, gain, chunk};
    return id;
}

void Audio::stop(int id) {
    settle();
    if (!device_) return;
    const int c = device_->channelOf(id);
    if (c < 0) return;
    mixer.HaltChannel(c);
    device_->channels[c] = {};
}

bool Audio::isPlaying(int id) const {
    settle();
    return device_ && device_->channelOf(id) >= 0;
}

void Audio::stopAll() {
    settle();
    if (!device_) return;
    mixer.HaltChannel(-1);
    std::fill(device_->channels.begin(), device_->channels.end(), Device::Channel{});
}

void Audio::pauseAll() {
    settle();
    if (device_) mixer.Pause(-1);
}

void Audio::resumeAll() {
    settle();
    if (device_) mixer.Resume(-1);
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
            mixer.Volume(c, mixVolume(device_->channels[c].gain * effectsVolume_));
}

}  // namespace felt
