// The sound effects decode as 44.1 kHz Ogg Vorbis of the expected length, audible and unclipped.
#include <gtest/gtest.h>

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// Opens each listed sound with libvorbisfile, compares its rate and total time with the table,
// then decodes it to the end to find the peak and count the frames. Names are joined to
// ASSETS_DIR, so a new sound is checked once it has a row in the table.
const std::filesystem::path kAssets = ASSETS_DIR;

struct SoundSpec {
    const char* name;
    double minSeconds, maxSeconds;
};

const SoundSpec kSounds[] = {
    {"se/card-turn-over1.ogg", 0.05, 0.4},  // a flick
    {"se/card-put1.ogg", 0.05, 0.4},        // a soft tap
    {"se/card-shuffle2.ogg", 0.5, 1.5},     // a riffle
    {"se/clear.ogg", 1.0, 2.5},             // the fanfare
};

TEST(Sounds, DecodeToTheirLengthWithoutClipping) {
    for (const SoundSpec& spec : kSounds) {
        SCOPED_TRACE(spec.name);
        OggVorbis_File vf;
        ASSERT_EQ(ov_fopen((kAssets / spec.name).c_str(), &vf), 0) << "not Ogg Vorbis";
        const vorbis_info* info = ov_info(&vf, -1);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->rate, 44100);
        const double seconds = ov_time_total(&vf, -1);
        EXPECT_GE(seconds, spec.minSeconds);
        EXPECT_LE(seconds, spec.maxSeconds);

        float peak = 0;
        long frames = 0;
        for (;;) {
            float** pcm = nullptr;
            int section = 0;
            // Gives at most 4096 samples per channel, 0 at the end and a negative value on damaged
            // data, which must stop the test before n is used as a length.
            const long n = ov_read_float(&vf, &pcm, 4096, &section);
            ASSERT_GE(n, 0) << "decoding error";
            if (n == 0) break;
            for (int c = 0; c < info->channels; ++c)
                for (long i = 0; i < n; ++i) peak = std::max(peak, std::abs(pcm[c][i]));
            frames += n;
        }
        // 0.01 s allows a difference of 441 frames at 44100 Hz.
        EXPECT_NEAR(double(frames) / info->rate, seconds, 0.01);
        EXPECT_GT(peak, 0.3f) << "too quiet";
        EXPECT_LT(peak, 0.99f) << "clipped";
        ov_clear(&vf);
    }
}

}  // namespace
