// Pixels in memory: 8-bit RGBA, rows from the top, no padding. Textures keep their image so that a
// reload or a read-back never needs the graphics device.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "felt/base/Geometry.h"

namespace felt {

// Leaves new bytes unset on resize(n): a decoder that writes every pixel should not pay for a
// fill first (a 640 x 960 background is 2.4 MB). resize(n, value) and the fill below still fill.
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <typename U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

struct Image {
    using Pixels = std::vector<std::uint8_t, UninitializedAllocator<std::uint8_t>>;
    // Asks for pixels that the caller writes in full before reading (a decoder's output).
    struct Uninitialized {};

    int width = 0;
    int height = 0;
    Pixels pixels;  // width * height * 4 bytes, R G B A

    Image() = default;
    Image(int w, int h, Color4B fill = {0, 0, 0, 0});
    Image(int w, int h, Uninitialized);

    bool empty() const { return width <= 0 || height <= 0; }
    // (x, y) from the top left; outside the image reads as transparent black.
    Color4B pixelAt(int x, int y) const;
    void setPixel(int x, int y, Color4B c);
};

}  // namespace felt
