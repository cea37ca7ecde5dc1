#include "felt/audio/Audio.h"

#include "felt/io/FileService.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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
    }
    void TearDown() override {
        Audio::shared().end();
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
    EXPECT_FALSE(audio.isDeviceOpen());

    EXPECT_EQ(audio.play((dir_ / "missing.ogg").string()), Audio::kInvalidId);
    const int looped = audio.play(tone_, true, 0.5f);
    const int once = audio.play(tone_, false, 2.0f);
    ASSERT_NE(looped, Audio::kInvalidId);
    ASSERT_NE(once, Audio::kInvalidId);
    EXPECT_NE(looped, once);
    EXPECT_TRUE(audio.isPlaying(looped));

    audio.pauseAll();
    EXPECT_TRUE(audio.isPlaying(looped));
    audio.resumeAll();

    // Stopping one sound leaves the other alone, and a stale id stays harmless.
    audio.stop(once);
    EXPECT_FALSE(audio.isPlaying(once));
    EXPECT_TRUE(audio.isPlaying(looped));
    audio.stop(once);
    EXPECT_TRUE(audio.isPlaying(looped));

    // A channel reused by a new sound is not stopped through the old id.
    audio.stop(looped);
    const int next = audio.play(tone_, true);
    ASSERT_NE(next, Audio::kInvalidId);
    audio.stop(looped);
    EXPECT_TRUE(audio.isPlaying(next));

    audio.unload(tone_);
    EXPECT_FALSE(audio.isPlaying(next));

    // end() releases everything; the device opens again on the next call.
    audio.end();
    EXPECT_FALSE(audio.isDeviceOpen());
    EXPECT_NE(audio.play(tone_), Audio::kInvalidId);
    EXPECT_TRUE(audio.isDeviceOpen());
}

// Preloads decode on a worker: whatever call comes next, right away or after end(), sees their
// work finished and never a half-open device. The disk driver stands in for a sound card (it writes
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
        EXPECT_TRUE(audio.isDeviceOpen());
        if (round == 1) {
            audio.end();  // while the worker may still be decoding
            EXPECT_FALSE(audio.isDeviceOpen());
            continue;
        }
        const int id = audio.play(tone_);
        EXPECT_NE(id, Audio::kInvalidId);
        EXPECT_TRUE(audio.isPlaying(id));
        EXPECT_EQ(audio.play(missing), Audio::kInvalidId);
        EXPECT_EQ(audio.play(damaged), Audio::kInvalidId);
        audio.stopAll();
    }
    audio.end();
    unsetenv("SDL_DISKAUDIOFILE");
}

TEST_F(AudioTest, TheGamesSoundsDecode) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const char* name :
         {"se/card-turn-over1.ogg", "se/card-shuffle2.ogg", "se/clear.ogg", "se/card-put1.ogg"}) {
        if (!felt::FileService::shared().isFileExist(felt::FileService::shared().fullPathForAsset(name)))
            GTEST_SKIP() << name << " has not been generated";
        const int id = Audio::shared().play(name);
        EXPECT_NE(id, Audio::kInvalidId) << name;
        Audio::shared().stop(id);
    }
}

}  // namespace
