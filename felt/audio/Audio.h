// Sound effects: short clips decoded once into memory and mixed on free channels.
//
// Files are asset names ("se/clear.ogg") resolved against the assets root; absolute paths stand.
// One shared instance; its calls are made on the game thread.
//
// Nothing here waits for the sound device. Every call only queues its work for the sound worker, a
// thread of this class that alone touches SDL's audio subsystem and SDL2_mixer: it starts the
// subsystem, opens the device (on the first call that needs one), decodes clips, plays and stops
// them, and stops the subsystem again when no device opens (a driver that found no card keeps a
// thread that polls for one). Starting, failing and closing a driver can take tens of milliseconds
// (ALSA's device-polling thread sleeps 100 ms at a time); the game thread never sees it. When there
// is no device (CI, a headless machine, a driver that fails to open) every call stays a silent
// no-op. end() closes the device and forgets every clip; the next call opens it again.
//
// The answers are what the worker has found so far: play() answers an id at once and the sound
// starts when the worker reaches it (a clip that does not decode then simply does not play);
// isPlaying() counts a queued sound as playing until the worker has found otherwise. With the dummy
// driver (SDL_AUDIODRIVER=dummy: headless runs and tests) preloads do nothing and a clip decodes on
// its first play.
//
// Without threads (the browser build) the worker's work runs on the game thread before a later frame,
// once a frame has been drawn since it was queued (felt/core/Worker.h): the same order, a little later.
//
// Implemented on SDL2_mixer in felt/backend/SdlAudio.cpp.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "felt/core/Worker.h"

namespace felt {

class Audio {
public:
    static constexpr int kInvalidId = -1;

    static Audio& shared();

    // Decodes the clip ahead of its first play so that the play does not wait for the decoder. A
    // missing or undecodable file is not remembered: a later play tries again and stays silent if it
    // still fails.
    void preload(const std::string& file);
    // Forgets a clip, stopping the channels that play it.
    void unload(const std::string& file);

    // Plays a clip once, or until stopped when `loop`. `volume` (0..1) is multiplied by the effects
    // volume. Answers an id for stop(), or kInvalidId when it is known already that nothing will
    // play (the device failed to open). Ids are never reused, so stopping a finished sound never
    // touches a newer one.
    int play(const std::string& file, bool loop = false, float volume = 1.0f);
    void stop(int id);
    void stopAll();
    // True from play() until the sound ends, is stopped, or turns out not to play (no device, a bad
    // file, no free channel); paused counts as playing.
    bool isPlaying(int id) const;

    // Pause and resume every playing sound (the app going to the background and coming back).
    void pauseAll();
    void resumeAll();

    // Stops everything, releases every clip and closes the device.
    void end();

    // Master volume of all effects, 0..1 (default 1); applies to the sounds playing now as well.
    float getEffectsVolume() const { return effectsVolume_; }
    void setEffectsVolume(float volume);

    // Holds the worker's work back (it is queued meanwhile) until releaseWork(): a window's first
    // frame is not to share the processors, or the dynamic loader, with the opening of a device and
    // the loading of SDL2_mixer and its decoders. The application holds it while it starts.
    void holdWork();
    void releaseWork();

    // True once the worker has a device open; mostly for tests and diagnostics.
    bool isDeviceOpen() const;
    // Waits until the worker has carried out every call made before this one. For tests and the end
    // of the program only: it waits for the sound device (and for releaseWork()).
    void finishPendingWork() const;

    ~Audio();

private:
    Audio();
    struct Device;
    struct Command {
        enum class Kind { PRELOAD, UNLOAD, PLAY, STOP, STOP_ALL, PAUSE, RESUME, VOLUME, END };
        Kind kind = Kind::PRELOAD;
        std::string name = {};  // the clip's name as asked for (its cache key)
        std::string path = {};  // resolved on the game thread
        int id = kInvalidId;
        bool loop = false;
        float value = 1.0f;  // a play's gain, the new effects volume
    };

    void submit(Command command);
    // Starts the worker when it has not started yet (under mutex_).
    void startWorker();
    // --- the worker -----------------------------------------------------------------------------
    void workerLoop();
    // Without threads: carries out what is queued, unless held (on the game thread).
    void drainQueue();
    void carryOut(const Command& command);
    // Starts the subsystem and opens the mixer on it; false (and the subsystem stopped again) when
    // no device opens.
    bool ensureDevice();
    void closeDevice();
    void playNow(const Command& command);
    // The audio thread's news that a channel stopped (Mix_ChannelFinished).
    static void channelFinished(int channel);

    // Game thread only.
    int nextId_ = 1;
    float effectsVolume_ = 1.0f;

    // Worker only.
    std::unique_ptr<Device> device_;
    bool subsystemOpen_ = false;
    bool workerFailed_ = false;  // opening failed: stay silent until an end() allows another attempt
    float workerVolume_ = 1.0f;

    // Shared, under mutex_: held only for a few assignments, never across an SDL call, so the game
    // thread and SDL's audio thread (channelFinished) never wait on the device through it.
    mutable std::mutex mutex_;
    mutable std::condition_variable wakeWorker_;
    mutable std::condition_variable idle_;
    std::deque<Command> queue_;
    bool busy_ = false;      // the worker is carrying out commands it took off the queue
    bool stopping_ = false;  // the destructor asks the worker to finish
    bool held_ = false;      // holdWork() until releaseWork()
    bool deviceOpen_ = false;
    bool deviceFailed_ = false;
    std::unordered_map<int, std::string> live_;  // id -> clip name: queued or playing
    std::vector<int> channelIds_;                // the id each mixer channel plays
    bool workerStarted_ = false;  // the worker started: its thread, or (without threads) its first run
    bool drainQueued_ = false;    // without threads: a run of drainQueue() is waiting for its frame
    Worker worker_;
};

}  // namespace felt
