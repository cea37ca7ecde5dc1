#include "desktop/host/CoverScaler.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace desktop {

namespace {

// The source pixels that make one target pixel along one axis, with their weights (summing to 1).
struct Tap {
    int index;
    float weight;
};

// Target pixels 0..count-1 cover the source span [start, start + length) (in source pixels, within
// 0..size). Shrinking: each takes the pixels its box overlaps, by overlap; enlarging: the two
// nearest pixel centres.
std::vector<std::vector<Tap>> axisTaps(int count, double start, double length, int size) {
    std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(count));
    const double scale = length / count;
    for (int i = 0; i < count; ++i) {
        auto& out = taps[static_cast<std::size_t>(i)];
        if (scale >= 1.0) {
            const double from = start + i * scale;
            const double to = from + scale;
            for (int j = static_cast<int>(std::floor(from)); j < static_cast<int>(std::ceil(to)); ++j) {
                const double overlap = std::min<double>(to, j + 1) - std::max<double>(from, j);
                if (overlap > 0 && j >= 0 && j < size)
                    out.push_back({j, static_cast<float>(overlap / scale)});
            }
        } else {
            const double centre = start + (i + 0.5) * scale - 0.5;
            const double base = std::floor(centre);
            const float frac = static_cast<float>(centre - base);
            const int j0 = std::clamp(static_cast<int>(base), 0, size - 1);
            const int j1 = std::clamp(static_cast<int>(base) + 1, 0, size - 1);
            out.push_back({j0, 1.0f - frac});
            out.push_back({j1, frac});
        }
    }
    return taps;
}

std::uint8_t toByte(float value) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

}  // namespace

felt::Image coverScale(const PixelView& source, int width, int height) {
    felt::Image out(width, height);
    // The largest centred part of the source with the target's aspect ratio.
    const double scale =
        std::max(static_cast<double>(width) / source.width, static_cast<double>(height) / source.height);
    const double cropWidth = std::min<double>(source.width, width / scale);
    const double cropHeight = std::min<double>(source.height, height / scale);
    const auto columns = axisTaps(width, (source.width - cropWidth) / 2, cropWidth, source.width);
    const auto rows = axisTaps(height, (source.height - cropHeight) / 2, cropHeight, source.height);

    // One output row at a time: the source rows it takes are summed (alpha-weighted), then the
    // columns. Only a row of sums is kept, however large the source.
    int first = source.width, last = 0;
    for (const auto& column : columns)
        for (const Tap& tap : column) {
            first = std::min(first, tap.index);
            last = std::max(last, tap.index);
        }
    const std::size_t span = static_cast<std::size_t>(last - first + 1);
    std::vector<float> sums(span * 4);
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0.0f);
        for (const Tap& row : rows[static_cast<std::size_t>(y)]) {
            const std::uint8_t* line = source.pixels + static_cast<std::size_t>(row.index) * source.pitch;
            for (std::size_t x = 0; x < span; ++x) {
                const std::uint8_t* p = line + (first + x) * 4;
                const float a = p[3] * row.weight;
                float* s = &sums[x * 4];
                s[0] += p[0] * a;
                s[1] += p[1] * a;
                s[2] += p[2] * a;
                s[3] += a;
            }
        }
        for (int x = 0; x < width; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (const Tap& column : columns[static_cast<std::size_t>(x)]) {
                const float* s = &sums[static_cast<std::size_t>(column.index - first) * 4];
                r += s[0] * column.weight;
                g += s[1] * column.weight;
                b += s[2] * column.weight;
                a += s[3] * column.weight;
            }
            const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
            if (a > 0) {
                out.pixels[at] = toByte(r / a);
                out.pixels[at + 1] = toByte(g / a);
                out.pixels[at + 2] = toByte(b / a);
            }
            out.pixels[at + 3] = toByte(a);
        }
    }
    return out;
}

}  // namespace desktop
