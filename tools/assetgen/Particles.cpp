/*
 * Draws the particle textures, writes four effect definitions as plists and renders a thumbnail of
 * each effect by simulating it. The textures must be written first, since writeParticles reads
 * each one back from disk under the name in its definition and uses it as a mask. One definition
 * feeds both the plist and the still, so changed numbers show up in both. The simulation starts
 * from a fixed seed, which makes repeated runs and all scales show the same cloud.
 */
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "Generators.h"
#include "Noise.h"
#include "PlistWriter.h"
#include "felt/scene/ParticleDefinition.h"

namespace assetgen {

namespace {

constexpr int kTileW = 90, kTileH = 135;  // the effect items share the background thumbnails' size

// Particle textures are white; the emitter's colours tint them.
void writeTextures(const Output& out) {
    {
        // Textures need scale 1: at another scale out.png would mark the name, and the unmarked
        // one in the definition could not be read back.
        Canvas c(32, 32);
        // Alpha falls to 0 at radius 16, exactly the canvas edge, so the glow has no hard border
        // and the corners stay transparent.
        cairo_pattern_t* p = cairo_pattern_create_radial(16, 16, 0, 16, 16, 16);
        cairo_pattern_add_color_stop_rgba(p, 0.0, 1, 1, 1, 1);
        cairo_pattern_add_color_stop_rgba(p, 0.25, 1, 1, 1, 0.85);
        cairo_pattern_add_color_stop_rgba(p, 0.6, 1, 1, 1, 0.25);
        cairo_pattern_add_color_stop_rgba(p, 1.0, 1, 1, 1, 0);
        cairo_set_source(c.cr(), p);
        cairo_paint(c.cr());
        cairo_pattern_destroy(p);
        out.png(c, "particles/spark.png");
    }
    {
        Canvas c(32, 32);
        cairo_t* cr = c.cr();
        // Ten corners 36 degrees apart alternate between radius 14.5 and 6.2. The first, at -90
        // degrees, is the top tip at (16, 2).
        for (int i = 0; i < 10; ++i) {
            const double a = -M_PI / 2 + i * M_PI / 5, r = i % 2 ? 6.2 : 14.5;
            if (i == 0) cairo_move_to(cr, 16 + r * std::cos(a), 16.5 + r * std::sin(a));
            else cairo_line_to(cr, 16 + r * std::cos(a), 16.5 + r * std::sin(a));
        }
        cairo_close_path(cr);
        // The glow goes under the star, and the path is still needed by the fill and stroke below.
        fillShadow(cr, 32, 32, 3, 0, 0, Rgba{1, 1, 1, 0.6});
        setColor(cr, hex(0xffffff));
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // Stroking in the fill's own white with round joins blunts the tips and widens the star by
        // 0.75 on each side.
        cairo_set_line_width(cr, 1.5);
        cairo_fill_preserve(cr);
        cairo_stroke(cr);
        out.png(c, "particles/star.png");
    }
    {
        Canvas c(16, 16);
        roundedRect(c.cr(), 1, 4, 14, 8, 1.5);
        setColor(c.cr(), hex(0xffffff));
        cairo_fill(c.cr());
        out.png(c, "particles/confetti.png");
    }
}

// Sets the fields the effects have in common and leaves the others at their defaults. The rate is
// the count divided by the duration, so 40 particles in 0.05 s give 800 per second.
felt::ParticleDefinition burst(const char* texture, int count, float life, float lifeVariance) {
    felt::ParticleDefinition d;
    d.texture = texture;
    d.duration = 0.05f;  // everything is emitted at once, then the burst lives out
    d.totalParticles = count;
    d.emissionRate = count / d.duration;
    d.life = life;
    d.lifeVariance = lifeVariance;
    return d;
}

// The four removal effects, each a short burst of a few dozen particles.
felt::ParticleDefinition effect(int index) {
    // Angles are in degrees with y pointing up, so 90 is upwards and a negative gravityY pulls
    // down. Indices other than 1 to 3 get the swirl; writeParticles passes 4 for it.
    felt::ParticleDefinition d;
    switch (index) {
        case 1:  // sparks: hot, fast and additive
            d = burst("particles/spark.png", 40, 0.32f, 0.1f);
            d.startSize = 14;
            d.startSizeVariance = 4;
            d.endSize = 2;
            d.speed = 230;
            d.speedVariance = 70;
            d.angle = 90;
            // A variance of 180 around 90 covers the full circle.
            d.angleVariance = 180;
            d.gravityY = -260;
            d.startColor = {1.0f, 0.85f, 0.45f, 1.0f};
            d.startColorVariance = {0.0f, 0.1f, 0.1f, 0.0f};
            d.endColor = {1.0f, 0.35f, 0.1f, 0.0f};
            d.additive = true;
            break;
        case 2:  // spinning golden stars that fall away
            d = burst("particles/star.png", 22, 0.42f, 0.08f);
            d.startSize = 22;
            d.startSizeVariance = 6;
            d.endSize = 8;
            d.speed = 150;
            d.speedVariance = 50;
            d.angle = 90;
            d.angleVariance = 180;
            d.gravityY = -320;
            d.startSpinVariance = 180;
            d.endSpin = 360;
            d.endSpinVariance = 180;
            d.startColor = {1.0f, 0.92f, 0.4f, 1.0f};
            d.endColor = {1.0f, 0.7f, 0.15f, 0.0f};
            d.positionVarianceX = 10;
            d.positionVarianceY = 14;
            break;
        case 3:  // confetti thrown upwards in every colour
            d = burst("particles/confetti.png", 48, 0.45f, 0.05f);
            d.startSize = 12;
            d.startSizeVariance = 3;
            d.endSize = 10;
            d.speed = 260;
            d.speedVariance = 80;
            d.angle = 90;
            // Limits directions to 35 to 145 degrees, a fan that opens upwards.
            d.angleVariance = 55;
            d.gravityY = -700;
            d.startSpinVariance = 180;
            d.endSpin = 540;
            d.endSpinVariance = 360;
            // Each colour channel varies on its own over 0.5 ± 0.5, the whole range from 0 to 1,
            // which gives the mixed colours. Alpha has no variance and starts at 1.
            d.startColor = {0.5f, 0.5f, 0.5f, 1.0f};
            d.startColorVariance = {0.5f, 0.5f, 0.5f, 0.0f};
            d.endColor = {0.5f, 0.5f, 0.5f, 0.3f};
            d.endColorVariance = {0.5f, 0.5f, 0.5f, 0.0f};
            d.positionVarianceX = 20;
            d.positionVarianceY = 10;
            break;
        default:  // a swirl of soft blue-violet light
            d = burst("particles/spark.png", 36, 0.42f, 0.08f);
            d.startSize = 26;
            d.startSizeVariance = 8;
            d.endSize = 4;
            d.speed = 90;
            d.speedVariance = 30;
            d.angle = 90;
            d.angleVariance = 180;
            // The negative radial value pulls back towards the emitter while the positive
            // tangential one pushes counter-clockwise, and together they bend the paths into a
            // swirl.
            d.radialAcceleration = -40;
            d.tangentialAcceleration = 160;
            d.tangentialAccelerationVariance = 40;
            d.startColor = {0.55f, 0.85f, 1.0f, 0.95f};
            d.startColorVariance = {0.1f, 0.1f, 0.0f, 0.0f};
            d.endColor = {0.85f, 0.55f, 1.0f, 0.0f};
            d.additive = true;
            d.positionVarianceX = 12;
            d.positionVarianceY = 16;
            break;
    }
    return d;
}

// Spreads evenly around the value: 0.32 with variance 0.1 gives 0.22 to 0.42. A number is drawn
// even for zero variance, so setting a variance to zero does not shift the later draws.
double vary(Rng& rng, double value, double variance) { return value + variance * rng.range(-1, 1); }

// One living particle at the moment of the still: offset from the emitter with y pointing down,
// size in points, spin in degrees.
struct Still {
    double x, y, size, spin;
    Rgba color;
};

// A still of the effect `t` seconds after it started, simulated with the definition's own numbers
// (constant accelerations integrated in small steps); the cloud is centred on (cx, cy).
void drawSnapshot(cairo_t* cr, const felt::ParticleDefinition& d, cairo_surface_t* texture, double t,
                  double cx, double cy) {
    Rng rng(1234);
    std::vector<Still> stills;
    const int texW = cairo_image_surface_get_width(texture);
    // Without a positive emission rate, the particles are spread over one mean lifetime.
    const double rate = d.emissionRate > 0 ? d.emissionRate : d.totalParticles / d.life;
    for (int i = 0; i < d.totalParticles; ++i) {
        const double born = i / rate;
        // The lower limit keeps the division by life below from reaching zero.
        const double life = std::max(0.05, vary(rng, d.life, d.lifeVariance));
        const double angle = vary(rng, d.angle, d.angleVariance) * M_PI / 180;
        const double speed = vary(rng, d.speed, d.speedVariance);
        const double x0 = vary(rng, 0, d.positionVarianceX), y0 = vary(rng, 0, d.positionVarianceY);
        const double s0 = std::max(0.0, vary(rng, d.startSize, d.startSizeVariance));
        // A negative end size means the particle keeps its start size; no number is drawn in that
        // case.
        const double s1 = d.endSize < 0 ? s0 : std::max(0.0, vary(rng, d.endSize, d.endSizeVariance));
        const double radial = vary(rng, d.radialAcceleration, d.radialAccelerationVariance);
        const double tangential = vary(rng, d.tangentialAcceleration, d.tangentialAccelerationVariance);
        const double spin0 = vary(rng, d.startSpin, d.startSpinVariance);
        const double spin1 = vary(rng, d.endSpin, d.endSpinVariance);
        auto channel = [&](float a, float va, float b, float vb, double k) {
            const double from = std::clamp(vary(rng, a, va), 0.0, 1.0), to = std::clamp(vary(rng, b, vb), 0.0, 1.0);
            return from + (to - from) * k;
        };
        const double age = t - born;
        const double k = std::clamp(age / life, 0.0, 1.0);
        // Braces evaluate their items from left to right, so the random draws come in a fixed
        // order. Function arguments would not guarantee that.
        const Rgba col{channel(d.startColor.r, d.startColorVariance.r, d.endColor.r, d.endColorVariance.r, k),
                       channel(d.startColor.g, d.startColorVariance.g, d.endColor.g, d.endColorVariance.g, k),
                       channel(d.startColor.b, d.startColorVariance.b, d.endColor.b, d.endColorVariance.b, k),
                       channel(d.startColor.a, d.startColorVariance.a, d.endColor.a, d.endColorVariance.a, k)};
        // Skips particles not yet born or already dead. The test comes after all the draws, so a
        // skipped particle uses up as many numbers as a visible one and the rest do not depend on
        // t.
        if (age < 0 || age > life) continue;
        double x = x0, y = y0, vx = speed * std::cos(angle), vy = speed * std::sin(angle);
        const double dt = 1.0 / 120;
        // Velocity is updated before position in each step. The last step may run past the age:
        // 0.13 s takes 16 steps of 1/120 s, not 15.6.
        for (double s = 0; s < age; s += dt) {
            const double r = std::hypot(x, y);
            // At the emitter itself there is no outward direction, so the radial and tangential
            // pulls are zero there instead of dividing by zero.
            const double ux = r > 1e-6 ? x / r : 0, uy = r > 1e-6 ? y / r : 0;
            vx += (d.gravityX + radial * ux - tangential * uy) * dt;
            vy += (d.gravityY + radial * uy + tangential * ux) * dt;
            x += vx * dt;
            y += vy * dt;
        }
        stills.push_back({x, -y, s0 + (s1 - s0) * k, spin0 + (spin1 - spin0) * k, col});  // y up -> down
    }
    if (stills.empty()) return;
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (const Still& p : stills) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    // Moves the middle of the particles' bounding box to (cx, cy), so gravity does not push the
    // cloud off the tile's centre. With x from -30 to 50 the middle is 10, and a cx of 45 gives an
    // offset of 35.
    const double ox = cx - (x0 + x1) / 2, oy = cy - (y0 + y1) / 2;
    for (const Still& p : stills) {
        cairo_save(cr);
        cairo_translate(cr, ox + p.x, oy + p.y);
        cairo_rotate(cr, p.spin * M_PI / 180);
        // After this, one unit is one texture pixel: size 14 with a 32-pixel texture scales by
        // 0.4375. Only the width is measured, so textures must be square.
        cairo_scale(cr, p.size / texW, p.size / texW);
        setColor(cr, p.color);
        // The mask takes only the texture's alpha and paints the particle's colour through it. The
        // offset of half a width puts the spin's pivot at the centre.
        cairo_mask_surface(cr, texture, -texW / 2.0, -texW / 2.0);
        cairo_restore(cr);
    }
}

void tile(cairo_t* cr) {
    roundedRect(cr, 0, 0, kTileW, kTileH, 8);
    setVerticalGradient(cr, 0, kTileH, hex(0x3b4a54), hex(0x1f282e));
    cairo_fill(cr);
    // The inset of 0.5 keeps the whole 1-wide border inside the tile.
    roundedRect(cr, 0.5, 0.5, kTileW - 1, kTileH - 1, 8);
    setColor(cr, hex(0x000000, 0.35));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

}  // namespace

void writeParticles(const Output& out) {
    writeTextures(out);
    for (int i = 1; i <= 4; ++i) {
        const felt::ParticleDefinition d = effect(i);
        out.file("particle_texture" + std::to_string(i) + ".plist", plistText(d.toMap()));

        cairo_surface_t* texture = cairo_image_surface_create_from_png(out.path(d.texture).c_str());
        // On failure cairo returns a surface in an error state, not null, so the status has to be
        // checked.
        if (cairo_surface_status(texture) != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error("cannot read back " + d.texture);
        for (int scale : kScales) {
            Canvas c(kTileW, kTileH, scale);
            cairo_t* cr = c.cr();
            tile(cr);
            // Clipping keeps particles within the rounded corners. Both the clip and the additive
            // operator come after tile, so the background itself is painted normally.
            roundedRect(cr, 0, 0, kTileW, kTileH, 8);
            cairo_clip(cr);
            if (d.additive) cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
            // All three times lie past the 0.05 s of emission and below the shortest life of their
            // effect (0.22 s for the sparks), so every particle is visible in the still.
            drawSnapshot(cr, d, texture, i == 1 ? 0.13 : i == 3 ? 0.12 : 0.18, kTileW / 2.0, kTileH / 2.0);
            out.png(c, "particle" + std::to_string(i) + ".png");
        }
        cairo_surface_destroy(texture);
    }
    // "No effect": the word, in English and in Japanese, under a crossed circle.
    for (int scale : kScales)
    for (auto [name, word] : {std::pair{"particle_none.png", "none"}, {"particle_none_ja.png", "なし"}}) {
        Canvas c(kTileW, kTileH, scale);
        cairo_t* cr = c.cr();
        tile(cr);
        setColor(cr, hex(0xffffff, 0.55));
        cairo_set_line_width(cr, 3);
        cairo_arc(cr, kTileW / 2.0, 52, 20, 0, 2 * M_PI);
        cairo_stroke(cr);
        // The slash runs from (31, 66) to (59, 38). Its half length, 14 times the root of 2 or
        // about 19.8, ends it on the ring of radius 20.
        cairo_move_to(cr, kTileW / 2.0 - 14, 52 + 14);
        cairo_line_to(cr, kTileW / 2.0 + 14, 52 - 14);
        cairo_stroke(cr);
        setColor(cr, hex(0xffffff));
        drawTextCentered(cr, Font::NOTO_MEDIUM, 22, word, kTileW / 2.0, 98, kTileW - 12);
        out.png(c, name);
    }
}

}  // namespace assetgen
