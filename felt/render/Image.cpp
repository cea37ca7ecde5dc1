/*
 * Allocates the RGBA buffer and gives bounds-checked access to single pixels.
 */
#include "felt/render/Image.h"

#include <cstring>

namespace felt {

Image::Image(int w, int h, Color4B fill) : Image(w, h, Uninitialized{}) {
    if (pixels.empty()) return;
    // Four equal bytes, as in the default transparent fill, allow one memset over the whole
    // buffer.
    if (fill.r == fill.g && fill.g == fill.b && fill.b == fill.a) {
        std::memset(pixels.data(), fill.r, pixels.size());
        return;
    }
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = fill.r;
        pixels[i + 1] = fill.g;
        pixels[i + 2] = fill.b;
        pixels[i + 3] = fill.a;
    }
}

// Negative sides become 0, which leaves an empty buffer. The product is computed in size_t, so
// large images do not overflow int.
Image::Image(int w, int h, Uninitialized) : width(w > 0 ? w : 0), height(h > 0 ? h : 0) {
    pixels.resize(static_cast<std::size_t>(width) * height * 4);
}

Color4B Image::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Writes outside the image are dropped.
void Image::setPixel(int x, int y, Color4B c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

}  // namespace felt
