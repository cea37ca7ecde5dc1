// Image files for the desktop host's tests, made on the spot: PNG and JPEG through SDL2_image, and a
// valid 1-bit PNG of any size whose pixel data (all zero) is deflated by hand, so that a
// 20000 x 20000 picture is a 300 KB file that takes no memory to make.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "felt/backend/ImageFile.h"
#include "felt/render/Image.h"
#include "support/ForgedImages.h"

namespace hosttest {

// An image painted by `colourAt(x, y)`.
inline felt::Image paint(int width, int height, const std::function<felt::Color4B(int, int)>& colourAt) {
    felt::Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, colourAt(x, y));
    return image;
}

inline bool writeJpeg(const felt::Image& image, const std::string& path, int quality = 90) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.pixels.data()), image.width,
                                           image.height, 32, image.width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!surface) return false;
    const bool ok = IMG_SaveJPG(surface, path.c_str(), quality) == 0;
    SDL_FreeSurface(surface);
    return ok;
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

namespace detail {

inline std::string be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

inline std::string chunk(const std::string& type, const std::string& data) {
    return be32(static_cast<std::uint32_t>(data.size())) + type + data + be32(testsupport::crc32(type + data));
}

// Deflate bits, least significant first; Huffman codes go in most significant bit first.
struct BitWriter {
    std::string out;
    std::uint32_t buffer = 0;
    int count = 0;
    void bits(std::uint32_t value, int n) {
        for (int i = 0; i < n; ++i) put(value >> i & 1u);
    }
    void code(std::uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i) put(value >> i & 1u);
    }
    void put(std::uint32_t bit) {
        buffer |= bit << count;
        if (++count == 8) {
            out.push_back(static_cast<char>(buffer));
            buffer = 0;
            count = 0;
        }
    }
    void flush() {
        if (count) out.push_back(static_cast<char>(buffer));
        buffer = 0;
        count = 0;
    }
};

// A zlib stream of `n` zero bytes: one fixed-Huffman block of 258-byte copies at distance 1.
inline std::string zlibZeros(std::uint64_t n) {
    BitWriter w;
    w.out = "\x78\x01";
    w.bits(1, 1);  // final block
    w.bits(1, 2);  // fixed Huffman codes
    auto literalZero = [&] { w.code(0x30, 8); };
    literalZero();
    std::uint64_t left = n - 1;
    while (left >= 258) {
        w.code(0xC5, 8);  // length 258 (code 285)
        w.code(0, 5);     // distance 1
        left -= 258;
    }
    for (; left > 0; --left) literalZero();
    w.code(0, 7);  // end of block
    w.flush();
    // Adler-32 of zeros: a stays 1, b adds 1 per byte.
    const std::uint32_t b = static_cast<std::uint32_t>(n % 65521);
    return w.out + be32(b << 16 | 1u);
}

}  // namespace detail

// Exif blocks written by hand, as a phone camera writes them: an APP1 segment "Exif\0\0" holding a
// TIFF block, whose first image directory carries the tags.
struct ExifEntry {
    std::uint16_t tag = 0x0112;  // Orientation
    std::uint16_t type = 3;      // SHORT
    std::uint32_t count = 1;
    std::uint32_t value = 1;  // a single SHORT sits in the first two bytes of the field
};

// A TIFF block (byte order "MM" or "II") with one directory at offset 8 holding `entries`.
inline std::string tiffBlock(const std::vector<ExifEntry>& entries, bool bigEndian) {
    auto u16 = [bigEndian](std::uint32_t v) {
        const char hi = static_cast<char>(v >> 8), lo = static_cast<char>(v);
        return bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    };
    auto u32 = [&](std::uint32_t v) { return bigEndian ? u16(v >> 16) + u16(v) : u16(v) + u16(v >> 16); };
    std::string tiff = std::string(bigEndian ? "MM" : "II") + u16(42) + u32(8) +
                       u16(static_cast<std::uint32_t>(entries.size()));
    for (const ExifEntry& e : entries) {
        tiff += u16(e.tag) + u16(e.type) + u32(e.count);
        tiff += e.type == 3 && e.count == 1 ? u16(e.value) + u16(0) : u32(e.value);
    }
    return tiff + u32(0);  // no next directory
}

// The APP1 segment of `tiff`.
inline std::string exifSegment(const std::string& tiff) {
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    const std::size_t length = payload.size() + 2;
    return std::string("\xFF\xE1", 2) + static_cast<char>(length >> 8) + static_cast<char>(length) + payload;
}

// `jpeg` with `segment` put in right after its start-of-image marker (where cameras put Exif).
inline std::string withSegment(const std::string& jpeg, const std::string& segment) {
    return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

inline std::string withOrientation(const std::string& jpeg, int orientation, bool bigEndian = true) {
    return withSegment(
        jpeg, exifSegment(tiffBlock({{0x0112, 3, 1, static_cast<std::uint32_t>(orientation)}}, bigEndian)));
}

// A black 1-bit greyscale PNG of `width` x `height`.
inline void writeBlankPng(const std::string& path, std::uint32_t width, std::uint32_t height) {
    using namespace detail;
    std::string ihdr = be32(width) + be32(height);
    ihdr += std::string("\x01\x00\x00\x00\x00", 5);  // depth 1, greyscale, deflate, filter 0, no interlace
    const std::uint64_t raw = std::uint64_t{height} * (1 + (width + 7) / 8);
    writeBytes(path, std::string("\x89PNG\r\n\x1a\n") + chunk("IHDR", ihdr) + chunk("IDAT", zlibZeros(raw)) +
                         chunk("IEND", ""));
}

}  // namespace hosttest
