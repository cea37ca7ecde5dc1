// Scales a picture to cover a target size and crops the overflow equally on both sides (the centre
// stays), the way a photo is fitted onto a card or the table. Shrinking averages every source pixel
// a target pixel covers; enlarging interpolates linearly. Colours are weighted by alpha, so
// transparent pixels do not darken their neighbours.
#pragma once

#include <cstddef>
#include <cstdint>

#include "felt/render/Image.h"

namespace desktop {

// 8-bit RGBA pixels, rows from the top, `pitch` bytes apart. Not owned.
struct PixelView {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::size_t pitch = 0;
};

// A `width` x `height` image (both above 0) covered by `source` (not empty).
felt::Image coverScale(const PixelView& source, int width, int height);

inline PixelView viewOf(const felt::Image& image) {
    return {image.pixels.data(), image.width, image.height, static_cast<std::size_t>(image.width) * 4};
}

}  // namespace desktop
