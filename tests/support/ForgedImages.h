// Image files whose header declares far more pixels than their data holds: a few hundred bytes that a
// decoder without a bound answers by asking for hundreds of megabytes of pixel memory. Made from a
// real small picture with its size fields rewritten (and the PNG header's checksum with them).
#pragma once

#include <cstdint>
#include <string>

namespace testsupport {

inline std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void putBigEndian(std::string& bytes, std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * (size - 1 - i)));
}

// `bytes` of a PNG or JPEG with the header's size set to `width` x `height` (a JPEG's sides are
// 16-bit); other bytes come back as they are.
inline std::string withDeclaredSize(std::string bytes, std::uint32_t width, std::uint32_t height) {
    if (bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0 && bytes.size() >= 33) {
        // IHDR: length at 8, type at 12, width at 16, height at 20, ..., CRC of type and data at 29.
        putBigEndian(bytes, 16, width, 4);
        putBigEndian(bytes, 20, height, 4);
        putBigEndian(bytes, 29, crc32(bytes.substr(12, 17)), 4);
        return bytes;
    }
    // JPEG: the marker segments up to the first start-of-frame (height at +5, width at +7).
    for (std::size_t i = 2; i + 9 <= bytes.size();) {
        const auto marker = static_cast<unsigned char>(bytes[i + 1]);
        if (marker >= 0xC0 && marker <= 0xC2) {
            putBigEndian(bytes, i + 5, height, 2);
            putBigEndian(bytes, i + 7, width, 2);
            break;
        }
        i += 2 + (static_cast<unsigned char>(bytes[i + 2]) << 8 | static_cast<unsigned char>(bytes[i + 3]));
    }
    return bytes;
}

}  // namespace testsupport
