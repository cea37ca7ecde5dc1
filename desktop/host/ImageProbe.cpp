#include "desktop/host/ImageProbe.h"

#include "felt/backend/ImageFile.h"

#include <cstdlib>
#include <string>

namespace desktop {

namespace {

std::uint32_t byteAt(std::string_view b, std::size_t i) {
    return static_cast<unsigned char>(b[i]);
}

std::uint32_t be16(std::string_view b, std::size_t i) {
    return byteAt(b, i) << 8 | byteAt(b, i + 1);
}
std::uint32_t le16(std::string_view b, std::size_t i) {
    return byteAt(b, i) | byteAt(b, i + 1) << 8;
}
std::uint32_t le24(std::string_view b, std::size_t i) {
    return le16(b, i) | byteAt(b, i + 2) << 16;
}
std::uint32_t le32(std::string_view b, std::size_t i) {
    return le16(b, i) | le16(b, i + 2) << 16;
}

std::optional<ImageSize> sized(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) return std::nullopt;
    return ImageSize{width, height};
}

std::optional<ImageSize> gif(std::string_view b) {
    if (b.size() < 10) return std::nullopt;
    return sized(le16(b, 6), le16(b, 8));
}

std::optional<ImageSize> bmp(std::string_view b) {
    if (b.size() < 26) return std::nullopt;
    const std::uint32_t header = le32(b, 14);
    if (header == 12) return sized(le16(b, 18), le16(b, 20));  // OS/2 core header
    if (header < 40) return std::nullopt;
    // A negative height marks rows stored from the top.
    const auto height = static_cast<std::int32_t>(le32(b, 22));
    const auto width = static_cast<std::int32_t>(le32(b, 18));
    if (width <= 0 || height == 0 || height == INT32_MIN) return std::nullopt;
    return sized(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(std::abs(height)));
}

std::optional<ImageSize> webp(std::string_view b) {
    if (b.size() < 16) return std::nullopt;
    const std::string_view chunk = b.substr(12, 4);
    if (chunk == "VP8X") {
        if (b.size() < 30) return std::nullopt;
        return sized(le24(b, 24) + 1, le24(b, 27) + 1);
    }
    if (chunk == "VP8L") {
        if (b.size() < 25 || byteAt(b, 20) != 0x2F) return std::nullopt;
        const std::uint32_t bits = le32(b, 21);
        return sized((bits & 0x3FFF) + 1, (bits >> 14 & 0x3FFF) + 1);
    }
    if (chunk == "VP8 ") {
        // Frame tag (3 bytes), start code 9D 01 2A, then 14-bit width and height.
        if (b.size() < 30 || byteAt(b, 23) != 0x9D || byteAt(b, 24) != 0x01 || byteAt(b, 25) != 0x2A)
            return std::nullopt;
        return sized(le16(b, 26) & 0x3FFF, le16(b, 28) & 0x3FFF);
    }
    return std::nullopt;
}

bool jpegReachesEnd(std::string_view b) {
    std::size_t i = 2;
    while (i + 2 <= b.size()) {
        if (byteAt(b, i) != 0xFF) return false;
        const std::uint32_t marker = byteAt(b, i + 1);
        if (marker == 0xD9) return true;
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        if (i + 4 > b.size()) return false;
        i += 2 + be16(b, i + 2);
        if (marker == 0xDA) {
            // Entropy-coded data runs to the next marker: 0xFF not followed by a stuffed 0x00 or a
            // restart marker.
            while (i + 1 < b.size()) {
                if (byteAt(b, i) == 0xFF) {
                    const std::uint32_t next = byteAt(b, i + 1);
                    if (next != 0x00 && !(next >= 0xD0 && next <= 0xD7)) break;
                }
                ++i;
            }
        }
    }
    return false;
}

// The LZW codes of a frame: each is a colour, the clear or end code, an entry of the table or the one
// being added, never a later one. SDL_image's GIF decoder follows table links without a bound, so one
// code beyond the table sends it writing past its buffers.
bool gifCodesValid(std::string_view data, std::uint32_t minCodeSize) {
    const std::uint32_t clear = 1u << minCodeSize, end = clear + 1;
    std::uint32_t width = minCodeSize + 1, next = end + 1;
    bool afterClear = true;  // the first code after a clear adds no entry
    std::uint32_t bits = 0;
    int held = 0;
    for (std::size_t at = 0;;) {
        while (held < static_cast<int>(width)) {
            if (at == data.size()) return true;  // no end code: the decoder stops at the data's end
            bits |= byteAt(data, at++) << held;
            held += 8;
        }
        const std::uint32_t code = bits & ((1u << width) - 1);
        bits >>= width;
        held -= static_cast<int>(width);
        if (code == clear) {
            width = minCodeSize + 1;
            next = end + 1;
            afterClear = true;
            continue;
        }
        if (code == end) return true;
        if (code > next || (code == next && afterClear)) return false;
        if (!afterClear && next < 4096) {
            ++next;
            if (next == (1u << width) && width < 12) ++width;
        }
        afterClear = false;
    }
}

// The blocks of a GIF, walked to its trailer: extensions and frames, each frame inside the logical
// screen with valid LZW codes. SDL_image's GIF reader skips bytes it does not know and frees a bad
// pointer on some of what it then reads, so only a GIF that is well formed all through is decoded.
bool gifWellFormed(std::string_view b) {
    if (b.size() < 13) return false;
    const std::uint32_t screenWidth = le16(b, 6), screenHeight = le16(b, 8);
    const auto colourTable = [&](std::uint32_t packed) {
        return (packed & 0x80) ? std::size_t{3} << ((packed & 7) + 1) : std::size_t{0};
    };
    std::size_t i = 13 + colourTable(byteAt(b, 10));
    // Sub-blocks: a size byte and that many bytes, ended by a size of 0. Their data is appended to
    // `data` when given.
    const auto skipSubBlocks = [&](std::string* data = nullptr) {
        while (i < b.size()) {
            const std::size_t n = byteAt(b, i);
            ++i;
            if (n == 0) return true;
            if (data) data->append(b.substr(i, n));
            i += n;
        }
        return false;
    };
    while (i < b.size()) {
        const std::uint32_t introducer = byteAt(b, i++);
        if (introducer == 0x3B) return true;  // the trailer
        if (introducer == 0x21) {             // extension: a label, then sub-blocks
            if (++i > b.size() || !skipSubBlocks()) return false;
            continue;
        }
        if (introducer != 0x2C || i + 9 > b.size()) return false;
        const std::uint32_t left = le16(b, i), top = le16(b, i + 2);
        const std::uint32_t width = le16(b, i + 4), height = le16(b, i + 6);
        if (width == 0 || height == 0 || left + width > screenWidth || top + height > screenHeight)
            return false;
        i += 9 + colourTable(byteAt(b, i + 8));
        if (i >= b.size()) return false;
        const std::uint32_t codeSize = byteAt(b, i++);
        std::string codes;
        if (codeSize < 2 || codeSize > 8 || !skipSubBlocks(&codes) || !gifCodesValid(codes, codeSize))
            return false;
    }
    return false;
}

}  // namespace

bool reachesImageEnd(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xD8\xFF")) return jpegReachesEnd(bytes);
    if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) return gifWellFormed(bytes);
    return felt::pngChunksReachEnd(bytes);  // the PNG decoder would loop on a cut-off file
}

std::optional<ImageSize> probeImageSize(std::string_view bytes) {
    if (bytes.starts_with("\x89PNG\r\n\x1a\n") || bytes.starts_with("\xFF\xD8\xFF"))
        return felt::pngOrJpegSize(bytes);
    if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) return gif(bytes);
    if (bytes.starts_with("BM")) return bmp(bytes);
    if (bytes.starts_with("RIFF") && bytes.size() >= 12 && bytes.substr(8, 4) == "WEBP") return webp(bytes);
    return std::nullopt;
}

}  // namespace desktop
