/*
 * Synthesises four short sound effects and writes them as Ogg Vorbis. Each recipe starts from a
 * silent buffer of fixed length, mixes noise bursts, thumps, brass notes or bell tones into it by
 * addition, and has finish scale the sum, so the gains in a recipe matter only relative to each
 * other. encode then turns the samples into a complete stream in memory, which writeSounds hands
 * to the output.
 */
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "Generators.h"
#include "Noise.h"

namespace assetgen {

namespace {

// Samples per second, shared by the time conversions, the filter coefficients and the encoder.
constexpr int kRate = 44100;

using Samples = std::vector<float>;

// A biquad filter (the RBJ cookbook forms), run sample by sample.
class Biquad {
public:
    static Biquad bandPass(double freq, double q) { return make(freq, q, 0); }
    static Biquad lowPass(double freq, double q) { return make(freq, q, 1); }
    static Biquad highPass(double freq, double q) { return make(freq, q, 2); }

    double operator()(double x) {
        // Needs the last two inputs and outputs, so a filter object carries the history of one
        // signal and should not be shared between signals.
        const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        // The older value has to move first, or x1_ would be lost.
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    // Kind 0 is band pass, 1 low pass and 2 high pass; the denominator is the same for the three.
    // Dividing by a0 here saves that division for each sample.
    static Biquad make(double freq, double q, int kind) {
        const double w = 2 * M_PI * freq / kRate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
        double b0, b1, b2;
        if (kind == 0) {
            b0 = alpha;
            b1 = 0;
            b2 = -alpha;
        } else if (kind == 1) {
            b0 = (1 - c) / 2;
            b1 = 1 - c;
            b2 = (1 - c) / 2;
        } else {
            b0 = (1 + c) / 2;
            b1 = -(1 + c);
            b2 = (1 + c) / 2;
        }
        const double a0 = 1 + alpha;
        Biquad f;
        f.b0_ = b0 / a0;
        f.b1_ = b1 / a0;
        f.b2_ = b2 / a0;
        f.a1_ = -2 * c / a0;
        f.a2_ = (1 - alpha) / a0;
        return f;
    }
    double b0_ = 0, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Sets the length of the sound for good: the mixing functions stop at the end of the buffer and do
// not extend it.
Samples silence(double seconds) { return Samples(std::size_t(seconds * kRate), 0.0f); }

// A burst of filtered noise starting at `start`: attack in seconds, exponential decay constant tau.
void noiseBurst(Samples& out, Rng& rng, double start, double attack, double tau, double gain, Biquad filter) {
    // The filter comes by value, so each burst starts with a clear history. The generator comes by
    // reference, so adding or moving a burst changes the noise of those after it.
    const std::size_t from = std::size_t(start * kRate);
    // After seven time constants the level is down to about 0.001, and the rest can be dropped.
    const std::size_t len = std::size_t((attack + tau * 7) * kRate);
    for (std::size_t i = 0; i < len && from + i < out.size(); ++i) {
        const double t = double(i) / kRate;
        const double env = t < attack ? t / attack : std::exp(-(t - attack) / tau);
        out[from + i] += float(gain * env * filter(rng.range(-1, 1)));
    }
}

// A decaying sine sweeping from f0 to f1 (a thump).
void thump(Samples& out, double start, double f0, double f1, double tau, double gain) {
    const std::size_t from = std::size_t(start * kRate);
    // The frequency changes with time, so the phase is summed step by step; computing it from f *
    // t would bend the pitch.
    double phase = 0;
    for (std::size_t i = 0; from + i < out.size(); ++i) {
        const double t = double(i) / kRate;
        // The 2 ms rise avoids a click at the start.
        const double env = std::min(1.0, t / 0.002) * std::exp(-t / tau);
        if (t > tau * 8) break;
        // Falls from f0 towards f1 with 0.7 tau as its time constant. In cardTap, 170 has come
        // down to about 123 after 0.0196 s, on its way to 95.
        const double f = f1 + (f0 - f1) * std::exp(-t / (tau * 0.7));
        phase += 2 * M_PI * f / kRate;
        out[from + i] += float(gain * env * std::sin(phase));
    }
}

// A brass-like note: harmonics that are brighter at the attack, with vibrato after the onset.
void brass(Samples& out, double start, double freq, double length, double gain, double vibrato) {
    const std::size_t from = std::size_t(start * kRate);
    // The extra quarter second holds the release, which has faded to about 3 percent by then.
    const std::size_t len = std::size_t((length + 0.25) * kRate);
    double phase = 0;
    for (std::size_t i = 0; i < len && from + i < out.size(); ++i) {
        const double t = double(i) / kRate;
        const double attack = std::min(1.0, t / 0.025);
        const double release = t < length ? 1.0 : std::exp(-(t - length) / 0.07);
        const double env = attack * release * (0.75 + 0.25 * std::exp(-t / 0.12));
        // Vibrato sets in at 0.15 s and reaches full depth at 0.35 s; a depth of 0.004 moves the
        // pitch by 0.4 percent either way, 5.5 times a second.
        const double vib = 1 + vibrato * std::min(1.0, std::max(0.0, t - 0.15) / 0.2) * std::sin(2 * M_PI * 5.5 * t);
        phase += 2 * M_PI * freq * vib / kRate;
        const double bright = 0.35 + 0.65 * std::exp(-t / 0.18);
        double v = 0;
        // The fundamental has weight 1 throughout. Higher harmonics are multiplied by a growing
        // power of `bright`, so they fade first as it drops from 1 towards 0.35.
        for (int h = 1; h <= 9; ++h) v += std::pow(bright, h - 1) * std::sin(h * phase) / std::pow(h, 0.9);
        out[from + i] += float(gain * env * v);
    }
}

// A bell partial: a pure tone with a quick decay.
void bell(Samples& out, double start, double freq, double tau, double gain) {
    const std::size_t from = std::size_t(start * kRate);
    for (std::size_t i = 0; from + i < out.size(); ++i) {
        const double t = double(i) / kRate;
        if (t > tau * 8) break;
        const double env = std::min(1.0, t / 0.003) * std::exp(-t / tau);
        // The overtone at 2.76 times the pitch is not a harmonic, which gives the metallic colour.
        out[from + i] += float(gain * env * (std::sin(2 * M_PI * freq * t) + 0.3 * std::sin(2 * M_PI * freq * 2.76 * t)));
    }
}

// Scales to a fixed peak (no clipping anywhere) and fades the last few milliseconds out.
void finish(Samples& s, double peak) {
    float maxAbs = 0;
    for (float v : s) maxAbs = std::max(maxAbs, std::abs(v));
    // A silent buffer keeps a factor of 1, which avoids dividing by zero.
    const float k = maxAbs > 0 ? float(peak / maxAbs) : 1.0f;
    // 220 samples, about 5 ms, or the whole buffer if that is shorter.
    const std::size_t fade = std::min<std::size_t>(s.size(), kRate / 200);
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] *= k;
        const std::size_t left = s.size() - i;
        if (left < fade) s[i] *= float(left) / float(fade);
    }
}

Samples cardFlick() {
    // A fixed seed gives the same noise on each run.
    Rng rng(101);
    Samples s = silence(0.16);
    noiseBurst(s, rng, 0.0, 0.002, 0.018, 1.0, Biquad::bandPass(3200, 1.1));
    noiseBurst(s, rng, 0.011, 0.001, 0.012, 0.6, Biquad::bandPass(5200, 1.5));
    noiseBurst(s, rng, 0.004, 0.003, 0.03, 0.35, Biquad::lowPass(1400, 0.8));
    thump(s, 0.0, 260, 150, 0.02, 0.25);
    finish(s, 0.8);
    return s;
}

Samples cardTap() {
    Rng rng(202);
    Samples s = silence(0.13);
    noiseBurst(s, rng, 0.0, 0.0015, 0.012, 0.9, Biquad::lowPass(900, 0.9));
    noiseBurst(s, rng, 0.0, 0.001, 0.006, 0.3, Biquad::bandPass(2600, 1.2));
    thump(s, 0.0, 170, 95, 0.028, 0.7);
    finish(s, 0.7);
    return s;
}

Samples riffle() {
    Rng rng(303);
    Samples s = silence(0.95);
    // Cards slapping past the thumb: quick ticks that speed up, then the bridge at the end.
    const int ticks = 46;
    for (int i = 0; i < ticks; ++i) {
        const double u = double(i) / (ticks - 1);
        // Starts at 0.03 s, so the random shift of up to 3 ms cannot make the time negative, which
        // the conversion to an unsigned index in noiseBurst relies on.
        const double t = 0.03 + 0.62 * (u - 0.18 * std::sin(M_PI * u)) + rng.range(-0.003, 0.003);
        const double gain = (0.45 + 0.55 * std::sin(M_PI * std::min(1.0, u * 1.1))) * rng.range(0.7, 1.0);
        noiseBurst(s, rng, t, 0.0008, rng.range(0.004, 0.007), gain,
                   Biquad::bandPass(rng.range(2600, 4600), 1.4));
    }
    // The air moved by the riffle.
    {
        // One filter serves the whole loop, as the air is a single continuous signal.
        Biquad lp = Biquad::lowPass(1500, 0.7);
        for (std::size_t i = 0; i < s.size(); ++i) {
            const double t = double(i) / kRate;
            // The clamp holds the level at zero up to 0.02 s and from 0.72 s on, with the peak at
            // 0.37 s.
            const double env = 0.12 * std::sin(M_PI * std::clamp((t - 0.02) / 0.7, 0.0, 1.0));
            s[i] += float(env * lp(rng.range(-1, 1)));
        }
    }
    // The bridge: the cards cascade back into one pile.
    for (int i = 0; i < 14; ++i) {
        // Fourteen slaps 11 ms apart, from 0.72 s to about 0.86 s, just ahead of the closing thump
        // at 0.88 s.
        const double t = 0.72 + i * 0.011 + rng.range(0, 0.002);
        noiseBurst(s, rng, t, 0.001, 0.006, 0.5 * (1 - i / 16.0), Biquad::bandPass(rng.range(1800, 3200), 1.0));
    }
    thump(s, 0.88, 200, 120, 0.02, 0.25);
    finish(s, 0.8);
    return s;
}

Samples fanfare() {
    Samples s = silence(1.85);
    const double G4 = 392.0, C5 = 523.25, E5 = 659.25, G5 = 783.99, C6 = 1046.5;
    // Rising arpeggio, then the held major chord.
    brass(s, 0.00, G4, 0.11, 0.30, 0);
    brass(s, 0.12, C5, 0.11, 0.30, 0);
    brass(s, 0.24, E5, 0.11, 0.30, 0);
    brass(s, 0.36, G5, 0.14, 0.32, 0);
    for (double f : {C5, E5, G5, C6}) brass(s, 0.54, f, 0.95, 0.2, 0.004);
    // The root an octave lower, without vibrato, as a steady base for the chord.
    brass(s, 0.54, C5 / 2, 0.95, 0.16, 0.0);
    // Sparkles over the chord.
    const double sparkle[] = {2093.0, 2637.0, 3136.0, 4186.0, 3136.0, 2637.0, 4186.0, 5274.0};
    // The last tone starts at 1.155 s and is still ringing faintly when the buffer ends; the fade
    // in finish closes it.
    for (int i = 0; i < 8; ++i) bell(s, 0.56 + i * 0.085, sparkle[i], 0.12, 0.09);
    finish(s, 0.85);
    return s;
}

// Ogg Vorbis, mono, 44.1 kHz. A fixed stream serial number keeps the file identical from run to run.
std::string encode(const Samples& samples, int serial, const char* title) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, kRate, 0.5f) != 0) throw std::runtime_error("vorbis_encode_init_vbr failed");
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", title);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);

    std::string bytes;
    // The page points into memory owned by the stream, so its bytes are copied before the next
    // call on that stream.
    auto appendPage = [&](const ogg_page& og) {
        bytes.append(reinterpret_cast<const char*>(og.header), std::size_t(og.header_len));
        bytes.append(reinterpret_cast<const char*>(og.body), std::size_t(og.body_len));
    };
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    // Flushing forces out the header pages even if they are not full, so that audio begins on a
    // new page, as Vorbis in Ogg requires.
    ogg_page og;
    while (ogg_stream_flush(&os, &og) != 0) appendPage(og);

    // Moves the finished blocks through analysis and the bitrate stage into the stream. Only pages
    // that are ready come out here; the final flush takes the rest.
    auto drain = [&] {
        ogg_packet op;
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0) appendPage(og);
            }
        }
    };
    constexpr std::size_t chunk = 1024;
    for (std::size_t at = 0; at < samples.size(); at += chunk) {
        const std::size_t n = std::min(chunk, samples.size() - at);
        float** buffer = vorbis_analysis_buffer(&vd, int(n));
        std::copy(samples.begin() + long(at), samples.begin() + long(at + n), buffer[0]);
        // Tells the encoder how much of the buffer was filled; the last chunk may be shorter than
        // 1024.
        vorbis_analysis_wrote(&vd, int(n));
        drain();
    }
    // A count of zero marks the end of the input. The drain that follows fetches the remaining
    // blocks, and without it the tail would be missing.
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &og) != 0) appendPage(og);

    // Released in reverse order of setup, with vi last because the encoder state refers to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return bytes;
}

}  // namespace

// Renders and encodes each sound, giving each stream a serial number of its own.
void writeSounds(const Output& out) {
    out.file("se/card-turn-over1.ogg", encode(cardFlick(), 0x7a01, "card flick"));
    out.file("se/card-put1.ogg", encode(cardTap(), 0x7a02, "card tap"));
    out.file("se/card-shuffle2.ogg", encode(riffle(), 0x7a03, "riffle"));
    out.file("se/clear.ogg", encode(fanfare(), 0x7a04, "fanfare"));
}

}  // namespace assetgen
