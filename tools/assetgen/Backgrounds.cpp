/*
 * Paints three table pictures by computing a colour for every pixel, then saves each at full size
 * and as bordered thumbnails. writeBackgrounds runs a table of painters; each painter hands shade
 * a function from pixel position to colour, built from noise, sines and the shared vignette. The
 * painters work in raw pixels, so their canvas must be W x H with scale 1, while thumbnails are
 * drawn in points and may have a higher scale.
 */
#include <algorithm>
#include <cmath>
#include <functional>

#include "Generators.h"
#include "Noise.h"

namespace assetgen {

namespace {

// Both sizes have the ratio 2:3, so thumbnail shrinks by the same factor each way: 90 / 640 = 135
// / 960 = 0.140625.
constexpr int W = 640, H = 960;
constexpr int kThumbW = 90, kThumbH = 135;

std::uint32_t packOpaque(double r, double g, double b) {
    // Lighting can push a channel past 1; unclamped, 1.2 would become 306 and spill into the
    // neighbouring channel's bits. The long literals match the return type of lround, as
    // std::clamp needs one type.
    auto c = [](double v) { return std::uint32_t(std::clamp(std::lround(v * 255), 0l, 255l)); };
    return 0xff000000u | (c(r) << 16) | (c(g) << 8) | c(b);
}

// Fills an opaque canvas of scale 1 pixel by pixel.
void shade(Canvas& canvas, const std::function<Rgba(int x, int y)>& colorAt) {
    cairo_surface_t* s = canvas.surface();
    // Cairo requires a flush before direct pixel access and a mark_dirty after it, or later
    // drawing from this surface may use stale contents.
    cairo_surface_flush(s);
    auto* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < cairo_image_surface_get_height(s); ++y) {
        // The stride counts bytes, so it is applied to the byte pointer before the cast to pixels.
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < cairo_image_surface_get_width(s); ++x) {
            const Rgba c = colorAt(x, y);
            row[x] = packOpaque(c.r, c.g, c.b);
        }
    }
    cairo_surface_mark_dirty(s);
}

double vignette(int x, int y, double strength) {
    // Offsets run from -1 to 1 across the picture. At a corner the sum 0.9 + 0.7 is capped at 1,
    // so strength 0.42 leaves a factor of 0.58; the centre keeps 1.
    const double dx = (x - W / 2.0) / (W / 2.0), dy = (y - H / 2.0) / (H / 2.0);
    return 1.0 - strength * std::pow(std::min(1.0, (dx * dx * 0.9 + dy * dy * 0.7)), 1.3);
}

void felt(Canvas& c) {
    const Rgba base = hex(0x1f6e3e);
    shade(c, [&](int x, int y) {
        const double cloud = fbm(x / 180.0, y / 180.0, 4, 11) - 0.5;   // slow dye variation
        const double nap = fbm(x / 3.0, y / 9.0, 2, 23) - 0.5;         // brushed nap
        const double grain = latticeValue(x, y, 37) - 0.5;             // fibres
        const double k = (1 + 0.16 * cloud + 0.08 * nap + 0.07 * grain) * vignette(x, y, 0.42);
        // A soft glow centred at (320, 403.2). It is added after the vignette factor, so it is not
        // dimmed by it, and peaks at 0.05, or 0.06 in green.
        const double lift = 0.05 * std::exp(-(std::pow((x - W / 2.0) / 300, 2) + std::pow((y - H * 0.42) / 420, 2)));
        return Rgba{base.r * k + lift, base.g * k + lift * 1.2, base.b * k + lift};
    });
}

double smoothstep(double a, double b, double x) {
    // The edges may be given in falling order: with a = 46 and b = 44.5, x = 45.25 gives t = 0.5.
    // They must differ, since b - a is the divisor.
    const double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

void desert(Canvas& c) {
    // Dune ridges as height lines (y of the crest at x), back to front.
    struct Dune {
        double base, amp1, freq1, phase1, amp2, freq2, phase2;
        Rgba lit, shadow;
    };
    const Dune dunes[] = {
        {520, 40, 0.0061, 0.4, 16, 0.017, 1.3, hex(0xe9b98a), hex(0xd39a6e)},
        {640, 55, 0.0048, 2.1, 20, 0.013, 0.2, hex(0xe2a873), hex(0xc48055)},
        {770, 60, 0.0052, 4.0, 18, 0.015, 2.7, hex(0xd99a61), hex(0xb06a40)},
        {890, 48, 0.0044, 1.1, 14, 0.019, 4.2, hex(0xcd8a52), hex(0x9c5a34)},
    };
    auto crest = [&](const Dune& d, double x) {
        // y grows downwards, so subtracting the waves raises the crest. The first dune's crest
        // stays within 520 ± 56.
        return d.base - d.amp1 * std::sin(x * d.freq1 + d.phase1) - d.amp2 * std::sin(x * d.freq2 + d.phase2);
    };
    const double sunX = 470, sunY = 330, sunR = 46;
    shade(c, [&](int x, int y) {
        // Sky: pale blue at the top to warm apricot at the horizon, with the sun's glow.
        const double t = std::clamp(y / 600.0, 0.0, 1.0);
        Rgba col = hex(0x9fc3d9).mix(hex(0xf7d9b0), smoothstep(0.0, 0.85, t)).mix(hex(0xf4c08c), smoothstep(0.7, 1.0, t));
        const double ds = std::hypot(x - sunX, y - sunY);
        col = col.mix(hex(0xfff1d6), 0.55 * std::exp(-std::pow(ds / 170, 2)));
        if (ds < sunR) col = col.mix(hex(0xfffaf0), smoothstep(sunR, sunR - 1.5, ds));
        for (const Dune& d : dunes) {
            const double cy = crest(d, x);
            // Above this line the edge blend below is 0, so skipping changes nothing. The loop
            // goes on because a nearer dune may still cover the pixel.
            if (y < cy - 1) continue;
            // Lit on the left of each ridge, shadowed on the right: the slope of the crest line decides.
            const double slope = (crest(d, x + 1) - crest(d, x - 1)) / 2;
            // A negative slope means the crest climbs to the right. A slope of -0.1 gives t = 0.8
            // and a lightness of 0.896; beyond ±1/6 the value saturates.
            const double lightness = smoothstep(-0.5, 0.5, -slope * 3);
            Rgba sand = d.shadow.mix(d.lit, 0.35 + 0.65 * lightness);
            const double depth = std::clamp((y - cy) / 140.0, 0.0, 1.0);
            sand = sand.darker(0.12 * depth);
            // Wind ripples: fine stripes that follow the dune.
            const double ripple = std::sin((y - cy) * 0.55 + x * 0.08 + 6 * fbm(x / 60.0, y / 30.0, 2, 91));
            // The weight falls to 0 where the ripple changes sign, so light and dark stripes meet
            // without a step.
            sand = sand.mix(ripple > 0 ? sand.lighter(0.12) : sand.darker(0.08), 0.35 * std::abs(ripple));
            // Blends over two pixels around the crest, which keeps the ridge from looking jagged.
            const double edge = smoothstep(cy - 1, cy + 1, y);
            col = col.mix(sand, edge);
        }
        const double grain = latticeValue(x, y, 53) - 0.5;
        const double k = (1 + 0.03 * grain) * vignette(x, y, 0.2);
        return Rgba{col.r * k, col.g * k, col.b * k};
    });
}

void wood(Canvas& c) {
    constexpr int plank = 120;
    const Rgba light = hex(0xb47a45), dark = hex(0x7a4a24);
    shade(c, [&](int x, int y) {
        const int p = y / plank;
        // The noise arguments depend only on the plank, so the joint is a straight line. A lattice
        // value from 0 to 1 puts it between x = 128 and x = 512.
        const int seamX = int((latticeValue(p, 7, 5) * 0.6 + 0.2) * W);  // a butt joint in each plank
        const bool right = x >= seamX;
        // Numbers the two halves of a plank separately, for example 6 and 7 for p = 3. The number
        // shifts the noise and its seed, so the grain breaks at the joint.
        const std::uint32_t board = std::uint32_t(p * 2 + (right ? 1 : 0));
        const double yy = y - p * plank;
        // Rings distorted by noise, stretched along the plank.
        const double warp = 18 * fbm(x / 220.0, (y + board * 300) / 40.0, 4, 200 + board);
        const double ring = 0.5 + 0.5 * std::sin((yy + warp) * 0.45 + board * 1.7);
        const double fine = fbm(x / 2.5, (y + board * 97) / 60.0, 2, 400 + board);
        const double tone = 0.85 + 0.3 * latticeValue(int(board), 3, 77);
        Rgba col = dark.mix(light, 0.25 + 0.55 * std::pow(ring, 1.6) + 0.2 * (fine - 0.5));
        col = Rgba{col.r * tone, col.g * tone, col.b * tone};
        // Grooves between planks and at the joints.
        const double gap = std::min(yy, plank - 1 - yy);
        if (gap < 1.5) col = col.darker(0.55 - 0.25 * gap);
        else if (gap < 4) col = col.darker(0.12 * (4 - gap) / 2.5);
        if (std::abs(x - seamX) < 1.5) col = col.darker(0.5);
        const double k = vignette(x, y, 0.35);
        return Rgba{col.r * k, col.g * k, col.b * k};
    });
}

void thumbnail(const Canvas& full, const Output& out, const char* name, int scale) {
    Canvas t(kThumbW, kThumbH, scale);
    cairo_t* cr = t.cr();
    cairo_scale(cr, double(kThumbW) / W, double(kThumbH) / H);
    cairo_set_source_surface(cr, full.surface(), 0, 0);
    // The filter belongs to the source pattern, so it has to be set after the source.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
    cairo_paint(cr);
    // Drops the shrink factor so the border is measured in thumbnail points; the canvas's device
    // scale still applies. The half-point inset keeps the whole stroke inside.
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, 0.5, 0.5, kThumbW - 1, kThumbH - 1);
    setColor(cr, Rgba{0, 0, 0, 0.35});
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    out.png(t, name);
}

}  // namespace

void writeBackgrounds(const Output& out) {
    struct Bg {
        void (*draw)(Canvas&);
        const char* full;
        const char* small;
    };
    const Bg bgs[] = {{felt, "background.png", "background_s.png"},
                      {desert, "background_desrt.png", "background_desrt_s.png"},
                      {wood, "background_wood.png", "background_wood_s.png"}};
    for (const Bg& b : bgs) {
        Canvas c(W, H);
        b.draw(c);
        out.png(c, b.full);
        // Each thumbnail is reduced from the full picture, so the painter runs once per
        // background.
        for (int scale : kScales) thumbnail(c, out, b.small, scale);
    }
}

}  // namespace assetgen
