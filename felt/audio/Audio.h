// Sound effects: short clips decoded once into memory and mixed on free channels.
//
// Files are asset names ("se/clear.ogg") resolved against the assets root; absolute paths stand.
// One shared instance, used from the game thread only. The audio device is opened on the first call
// that needs it; when there is none (CI, a headless machine, a driver that fails to open) every call
// is a silent no-op that neither fails nor blocks, and play() answers kInvalidId. end() closes the
// device and forgets every clip; the next call opens it again.
//
// Preloads go to a worker thread, which opens the device and decodes there, so start-up does not
// wait for a sound driver or an Ogg decoder; any other call first waits for that work to finish.
// (Without threads, the browser build, the worker's work runs on the game thread before the next
// frame: see felt/core/Worker.h.)
// With the dummy driver (SDL_AUDIODRIVER=dummy: headless runs and tests) preloads do nothing and a
// clip decodes on its first play.
//
// Implemented on SDL2_mixer in felt/backend/SdlAudio.cpp.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "felt/core/Worker.h"

namespace felt {

class Audio {
public:
    static constexpr int kInvalidId = -1;

    static Audio& shared();

    // Decodes the clip ahead of its first play (on the worker) so that the play does not stall a
    // frame. A missing or undecodable file is not remembered: a later play tries again and stays
    // silent if it still fails.
    void preload(const std::string& file);
    // Forgets a clip, stopping the channels that play it.
    void unload(const std::string& file);

    // Plays a clip once, or until stopped when `loop`. `volume` (0..1) is multiplied by the effects
    // volume. Answers an id for stop(), or kInvalidId when nothing plays (no device, bad file, no free
    // channel). Ids are never reused, so stopping a finished sound never touches a newer one.
    int play(const std::string& file, bool loop = false, float volume = 1.0f);
    void stop(int id);
    void stopAll();
    // True while the sound `id` plays (paused counts as playing).
    bool isPlaying(int id) const;

    // Pause and resume every playing sound (the app going to the background and coming back).
    void pauseAll();
    void resumeAll();

    // Stops everything, releases every clip and closes the device.
    void end();

    // Master volume of all effects, 0..1 (default 1); applies to the sounds playing now as well.
    float getEffectsVolume() const { return effectsVolume_; }
    void setEffectsVolume(float volume);

    // True once a device is open (false without one); mostly for tests and diagnostics.
    bool isDeviceOpen() const;

    ~Audio();

private:
    Audio();
    struct Device;
    // Game thread: starts SDL's audio subsystem (false when no driver works).
    bool openSubsystem();
    // Worker or game thread, never both: opens the mixer on the started subsystem.
    bool ensureDevice();
    // Game thread: the worker's work finished, then the device opened if it can be.
    bool ensureDeviceNow();
    // Game thread: stops the audio subsystem when no device could be opened on it.
    void releaseFailedSubsystem();
    // Runs on the worker: opens the device and decodes the queued preloads.
    void preloadLoop();
    // Waits for the worker to finish its queue; the worker is gone afterwards.
    void settle() const;

    std::unique_ptr<Device> device_;
    bool deviceFailed_ = false;  // opening failed: stay silent until end() allows another attempt
    bool subsystemOpen_ = false;
    // The worker and its queue. While it runs, only the worker touches device_ and deviceFailed_.
    mutable std::mutex workMutex_;
    mutable std::condition_variable workDone_;
    mutable Worker worker_;
    std::deque<std::string> queued_;
    bool working_ = false;
    float effectsVolume_ = 1.0f;
};

}  // namespace felt
