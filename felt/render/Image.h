// Pixels in memory: 8-bit RGBA, rows from the top, no padding. Textures keep their image so that a
// reload or a read-back never needs the graphics device.
#pragma once

#include <cstdint>
#include <vector>

#include "felt/base/Geometry.h"

namespace felt {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes, R G B A

    Image() = default;
    Image(int w, int h, Color4B fill = {0, 0, 0, 0});

    bool empty() const { return width <= 0 || height <= 0; }
    // (x, y) from the top left; outside the image reads as transparent black.
    Color4B pixelAt(int x, int y) const;
    void setPixel(int x, int y, Color4B c);
};

}  // namespace felt
