#include "desktop/host/ExifOrientation.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace desktop {

namespace {

constexpr int kAsStored = 1;
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;

std::uint8_t byteAt(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint8_t>(bytes[at]);
}

// The TIFF structure inside an Exif segment. Every read is checked against the block's size first;
// offsets are 64-bit, so that an offset near 4 GB cannot wrap round past the check.
class TiffBlock {
public:
    explicit TiffBlock(std::string_view bytes) : bytes_(bytes) {}

    bool readHeader() {
        if (bytes_.size() < 8) return false;
        if (bytes_.substr(0, 2) == "II")
            little_ = true;
        else if (bytes_.substr(0, 2) == "MM")
            little_ = false;
        else
            return false;
        return u16(2) == 42;
    }
    bool has(std::uint64_t at, std::uint64_t size) const {
        return at <= bytes_.size() && size <= bytes_.size() - at;
    }
    // Callers check has(at, 2 or 4) first.
    std::uint16_t u16(std::uint64_t at) const {
        const auto a = byteAt(bytes_, at), b = byteAt(bytes_, at + 1);
        return static_cast<std::uint16_t>(little_ ? a | b << 8 : a << 8 | b);
    }
    std::uint32_t u32(std::uint64_t at) const {
        const std::uint32_t a = u16(at), b = u16(at + 2);
        return little_ ? a | b << 16 : a << 16 | b;
    }

    // The Orientation entry of the first image directory, or 1.
    int orientation() const {
        const std::uint64_t directory = u32(4);
        if (!has(directory, 2)) return kAsStored;
        const std::uint16_t entries = u16(directory);
        for (std::uint64_t i = 0; i < entries; ++i) {
            const std::uint64_t entry = directory + 2 + 12 * i;
            if (!has(entry, 12)) return kAsStored;
            if (u16(entry) != kOrientationTag) continue;
            // One SHORT, held in the first two bytes of the value field.
            if (u16(entry + 2) != kShortType || u32(entry + 4) != 1) return kAsStored;
            const int value = u16(entry + 8);
            return value >= 1 && value <= 8 ? value : kAsStored;
        }
        return kAsStored;
    }

private:
    std::string_view bytes_;
    bool little_ = true;
};

}  // namespace

int readJpegOrientation(std::string_view bytes) {
    if (bytes.size() < 4 || byteAt(bytes, 0) != 0xFF || byteAt(bytes, 1) != 0xD8) return kAsStored;
    std::size_t at = 2;
    // Marker segments up to the scan: FF, the marker, a big-endian length counting itself.
    while (at + 4 <= bytes.size()) {
        if (byteAt(bytes, at) != 0xFF) return kAsStored;
        const std::uint8_t marker = byteAt(bytes, at + 1);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return kAsStored;      // start of scan, end of image
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // markers without a length
            at += 2;
            continue;
        }
        const std::size_t length =
            static_cast<std::size_t>(byteAt(bytes, at + 2)) << 8 | byteAt(bytes, at + 3);
        if (length < 2 || length > bytes.size() - at - 2) return kAsStored;
        const std::string_view payload = bytes.substr(at + 4, length - 2);
        constexpr std::string_view kExif("Exif\0\0", 6);
        if (marker == 0xE1 && payload.substr(0, kExif.size()) == kExif) {
            TiffBlock tiff(payload.substr(kExif.size()));
            return tiff.readHeader() ? tiff.orientation() : kAsStored;
        }
        at += 2 + length;
    }
    return kAsStored;
}

felt::Image applyOrientation(const felt::Image& image, int orientation) {
    if (orientation < 2 || orientation > 8) return image;
    const int w = image.width, h = image.height;
    const bool swap = orientationSwapsAxes(orientation);
    felt::Image out(swap ? h : w, swap ? w : h, felt::Image::Uninitialized{});
    // For each pixel (x, y) of the image as shown, the stored pixel it comes from.
    auto sourceOf = [&](int x, int y) -> std::pair<int, int> {
        switch (orientation) {
            case 2:
                return {w - 1 - x, y};
            case 3:
                return {w - 1 - x, h - 1 - y};
            case 4:
                return {x, h - 1 - y};
            case 5:
                return {y, x};
            case 6:
                return {y, h - 1 - x};
            case 7:
                return {w - 1 - y, h - 1 - x};
            default:
                return {w - 1 - y, x};  // 8
        }
    };
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const auto [sx, sy] = sourceOf(x, y);
            const std::uint8_t* from = &image.pixels[(static_cast<std::size_t>(sy) * w + sx) * 4];
            std::uint8_t* to = &out.pixels[(static_cast<std::size_t>(y) * out.width + x) * 4];
            for (int c = 0; c < 4; ++c) to[c] = from[c];
        }
    return out;
}

}  // namespace desktop
