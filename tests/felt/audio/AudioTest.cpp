#include "felt/audio/Audio.h"

#include "felt/backend/SdlSupport.h"
#include "felt/io/FileService.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <chrono>

namespace {

namespace fs = std::filesystem;
using felt::Audio;

// A mono 16-bit PCM WAV of a 440 Hz tone.
void writeTone(const fs::path& path, float seconds) {
    const std::uint32_t rate = 8000;
    const auto samples = static_cast<std::uint32_t>(rate * seconds);
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i)
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 0.3456))));
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("felt_audio_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        tone_ = (dir_ / "tone.wav").string();
        writeTone(tone_, 2.0f);
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        savedDriver_ = driver ? driver : "";
        Audio::shared().end();
        Audio::shared().finishPendingWork();
    }
    void TearDown() override {
        Audio::shared().end();
        Audio::shared().finishPendingWork();
        Audio::shared().setEffectsVolume(1.0f);
        setenv("SDL_AUDIODRIVER", savedDriver_.c_str(), 1);
        fs::remove_all(dir_);
    }

    fs::path dir_;
    std::string tone_;
    std::string savedDriver_;
};

TEST_F(AudioTest, EveryCallIsASilentNoOpWithoutADevice) {
    setenv("SDL_AUDIODRIVER", "felt-no-such-driver", 1);
    Audio& audio = Audio::shared();
    audio.preload(tone_);
    // The first play is queued before the worker has found that no driver starts: it answers an
    // id that never plays. Once that is known, plays answer no id at all.
    const int first = audio.play(tone_, true, 1.0f);
    audio.finishPendingWork();
    EXPECT_FALSE(audio.isPlaying(first));
    EXPECT_EQ(audio.play(tone_, true, 1.0f), Audio::kInvalidId);
    EXPECT_FALSE(audio.isDeviceOpen());
    EXPECT_FALSE(audio.isPlaying(Audio::kInvalidId));
    audio.stop(Audio::kInvalidId);
    audio.stop(12345);
    audio.pauseAll();
    audio.resumeAll();
    audio.unload(tone_);
    audio.stopAll();
    // The volume is still a setting the game reads back.
    audio.setEffectsVolume(0.25f);
    EXPECT_FLOAT_EQ(audio.getEffectsVolume(), 0.25f);
    audio.end();
    audio.finishPendingWork();
    EXPECT_FALSE(audio.isDeviceOpen());
}

TEST_F(AudioTest, EffectsVolumeDefaultsToOneAndIsClamped) {
    Audio& audio = Audio::shared();
    EXPECT_FLOAT_EQ(audio.getEffectsVolume(), 1.0f);
    const struct {
        float in, out;
    } cases[] = {{0.5f, 0.5f}, {2.0f, 1.0f}, {-1.0f, 0.0f}, {NAN, 0.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}};
    for (const auto& c : cases) {
        audio.setEffectsVolume(c.in);
        EXPECT_FLOAT_EQ(audio.getEffectsVolume(), c.out) << c.in;
    }
}

TEST_F(AudioTest, PlayStopAndIdsOnTheDummyDevice) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Audio& audio = Audio::shared();
    // Nothing is heard on the dummy device: a preload waits for the first play.
    audio.preload(tone_);
    audio.finishPendingWork();
    EXPECT_FALSE(audio.isDeviceOpen());

    // A file that does not decode never plays; the device stays open for the others.
    const int missing = audio.play((dir_ / "missing.ogg").string());
    const int looped = audio.play(tone_, true, 0.5f);
    const int once = audio.play(tone_, false, 2.0f);
    ASSERT_NE(looped, Audio::kInvalidId);
    ASSERT_NE(once, Audio::kInvalidId);
    EXPECT_NE(looped, once);
    EXPECT_TRUE(audio.isPlaying(looped));  // queued counts as playing
    audio.finishPendingWork();
    EXPECT_FALSE(audio.isPlaying(missing));
    EXPECT_TRUE(audio.isPlaying(looped));
    EXPECT_TRUE(audio.isDeviceOpen());

    audio.pauseAll();
    audio.finishPendingWork();
    EXPECT_TRUE(audio.isPlaying(looped));
    audio.resumeAll();

    // Stopping one sound leaves the other alone, and a stale id stays harmless.
    audio.stop(once);
    EXPECT_FALSE(audio.isPlaying(once));
    audio.finishPendingWork();
    EXPECT_TRUE(audio.isPlaying(looped));
    audio.stop(once);
    audio.finishPendingWork();
    EXPECT_TRUE(audio.isPlaying(looped));

    // A channel reused by a new sound is not stopped through the old id.
    audio.stop(looped);
    const int next = audio.play(tone_, true);
    ASSERT_NE(next, Audio::kInvalidId);
    audio.stop(looped);
    audio.finishPendingWork();
    EXPECT_TRUE(audio.isPlaying(next));

    // A sound stopped before the worker reached it never starts.
    const int cancelled = audio.play(tone_, true);
    audio.stop(cancelled);
    audio.finishPendingWork();
    EXPECT_FALSE(audio.isPlaying(cancelled));

    audio.unload(tone_);
    EXPECT_FALSE(audio.isPlaying(next));

    // end() releases everything; the device opens again on the next call.
    audio.end();
    audio.finishPendingWork();
    EXPECT_FALSE(audio.isDeviceOpen());
    const int again = audio.play(tone_);
    EXPECT_NE(again, Audio::kInvalidId);
    audio.finishPendingWork();
    EXPECT_TRUE(audio.isDeviceOpen());
    EXPECT_TRUE(audio.isPlaying(again));
}

// The end of a sound comes from SDL's audio thread: isPlaying turns false by itself. The dummy
// driver plays in real time.
TEST_F(AudioTest, ASoundThatEndsIsNoLongerPlaying) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string blip = (dir_ / "blip.wav").string();
    writeTone(blip, 0.05f);
    Audio& audio = Audio::shared();
    const int looped = audio.play(tone_, true);
    const int id = audio.play(blip);
    ASSERT_NE(id, Audio::kInvalidId);
    for (int i = 0; i < 500 && audio.isPlaying(id); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(audio.isPlaying(id));
    EXPECT_TRUE(audio.isPlaying(looped));
}

// Preloads decode on the worker and every call after them is carried out after them, right away
// or after end(): never on a half-open device. The disk driver stands in for a sound card (it writes
// the mix to a file), since the dummy one skips preloads.
TEST_F(AudioTest, PreloadsOnTheWorkerFinishBeforeTheNextCall) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (dir_ / "mix.raw").c_str(), 1);
    Audio& audio = Audio::shared();
    const std::string missing = (dir_ / "missing.ogg").string();
    const std::string damaged = (dir_ / "damaged.wav").string();
    std::ofstream(damaged) << "RIFF not a wave";
    for (int round = 0; round < 3; ++round) {
        for (const auto& file : {tone_, missing, damaged, tone_}) audio.preload(file);
        if (round == 1) {
            audio.end();  // while the worker may still be decoding
            audio.finishPendingWork();
            EXPECT_FALSE(audio.isDeviceOpen());
            continue;
        }
        const int id = audio.play(tone_);
        const int bad = audio.play(missing);
        const int worse = audio.play(damaged);
        EXPECT_NE(id, Audio::kInvalidId);
        audio.finishPendingWork();
        EXPECT_TRUE(audio.isDeviceOpen());
        EXPECT_TRUE(audio.isPlaying(id));
        EXPECT_FALSE(audio.isPlaying(bad));
        EXPECT_FALSE(audio.isPlaying(worse));
        audio.stopAll();
    }
    audio.end();
    audio.finishPendingWork();
    unsetenv("SDL_DISKAUDIOFILE");
}

// Where no PulseAudio server can be (no socket, no address given), SDL is to try every driver it
// would pick by itself but PulseAudio (trying it maps libpulse and its score of libraries for good);
// otherwise, and when a driver is asked for, SDL's own choice stands.
TEST_F(AudioTest, PulseAudioIsLeftOutWhereItsServerCannotBe) {
    for (const char* system : {"/run/pulse/native", "/var/run/pulse/native"})
        if (fs::exists(system)) GTEST_SKIP() << "a system-wide PulseAudio server is here";
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedRuntime = runtime ? runtime : "";
    const fs::path socket = dir_ / "pulse" / "native";
    struct Case {
        const char* what;
        const char* driver;  // SDL_AUDIODRIVER, or null
        const char* server;  // PULSE_SERVER, or null
        bool socket;
        bool leftOut;
    };
    for (const Case& c : {Case{"no server anywhere", nullptr, nullptr, false, true},
                          Case{"its socket in the runtime folder", nullptr, nullptr, true, false},
                          Case{"an address given", nullptr, "tcp:192.0.2.1", false, false},
                          Case{"a driver asked for", "alsa", nullptr, false, false}}) {
        SCOPED_TRACE(c.what);
        c.driver ? setenv("SDL_AUDIODRIVER", c.driver, 1) : unsetenv("SDL_AUDIODRIVER");
        c.server ? setenv("PULSE_SERVER", c.server, 1) : unsetenv("PULSE_SERVER");
        setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        fs::remove_all(dir_ / "pulse");
        if (c.socket) {
            fs::create_directories(socket.parent_path());
            std::ofstream(socket) << "";
        }
        const std::string drivers = felt::sdl::audioDriverChoice();
        if (!c.leftOut) {
            EXPECT_EQ(drivers, "");
            continue;
        }
        EXPECT_EQ(drivers.find("pulseaudio"), std::string::npos) << drivers;
        EXPECT_EQ(drivers.find("dummy"), std::string::npos) << drivers;
        EXPECT_NE(drivers.find("alsa"), std::string::npos) << drivers;
    }
    unsetenv("PULSE_SERVER");
    if (savedRuntime.empty())
        unsetenv("XDG_RUNTIME_DIR");
    else
        setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
}

TEST_F(AudioTest, TheGamesSoundsDecode) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const char* name :
         {"se/card-turn-over1.ogg", "se/card-shuffle2.ogg", "se/clear.ogg", "se/card-put1.ogg"}) {
        if (!felt::FileService::shared().isFileExist(felt::FileService::shared().fullPathForAsset(name)))
            GTEST_SKIP() << name << " has not been generated";
        // Looped, so that a short clip is still playing when the worker is done.
        const int id = Audio::shared().play(name, true);
        Audio::shared().finishPendingWork();
        EXPECT_TRUE(Audio::shared().isPlaying(id)) << name;
        Audio::shared().stop(id);
    }
}

}  // namespace
