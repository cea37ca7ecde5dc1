// Reading a JPEG's Exif Orientation, and turning pixels the way it asks.
#include "desktop/host/ExifOrientation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostImages.h"

namespace {

using desktop::applyOrientation;
using desktop::readJpegOrientation;
using hosttest::ExifEntry;
using hosttest::exifSegment;
using hosttest::tiffBlock;
using hosttest::withSegment;

// Enough of a JPEG for its markers: start of image, a JFIF APP0, a scan, end of image.
const std::string kJpeg = std::string("\xFF\xD8", 2) + std::string("\xFF\xE0\x00\x07JFIF\x00", 9) +
                          std::string("\xFF\xDA\x00\x02\x12\x34\xFF\xD9", 8);

TEST(ExifOrientation, ReadsTheTagInEitherByteOrderWhereverItsSegmentLies) {
    EXPECT_EQ(readJpegOrientation(kJpeg), 1) << "no Exif: as stored";
    for (int value = 1; value <= 8; ++value)
        for (bool bigEndian : {true, false}) {
            SCOPED_TRACE(std::to_string(value) + (bigEndian ? " MM" : " II"));
            EXPECT_EQ(readJpegOrientation(hosttest::withOrientation(kJpeg, value, bigEndian)), value);
        }
    // After the JFIF segment, behind fill bytes, after other tags.
    const std::string six = exifSegment(tiffBlock({{0x010F, 2, 4, 0x41424300}, {0x0112, 3, 1, 6}}, false));
    const std::string afterApp0 = kJpeg.substr(0, 11) + "\xFF" + six + kJpeg.substr(11);
    EXPECT_EQ(readJpegOrientation(afterApp0), 6);
    // A segment named Exif after the scan has begun is image data, not a tag.
    EXPECT_EQ(readJpegOrientation(kJpeg.substr(0, 17) + hosttest::withOrientation(kJpeg, 6).substr(2)), 1);
}

TEST(ExifOrientation, ADamagedOrStrangeBlockMeansAsStored) {
    const std::string good = tiffBlock({{0x0112, 3, 1, 6}}, true);
    const std::string other = tiffBlock({{0x010F, 2, 4, 0x41424300}}, true);  // a Make tag alone
    auto cut = [](const std::string& bytes, std::size_t size) { return bytes.substr(0, size); };
    struct Case {
        const char* what;
        std::string jpeg;
    };
    const Case cases[] = {
        {"empty", ""},
        {"a PNG", std::string("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR", 16)},
        {"a value of 0", withSegment(kJpeg, exifSegment(tiffBlock({{0x0112, 3, 1, 0}}, true)))},
        {"a value of 9", withSegment(kJpeg, exifSegment(tiffBlock({{0x0112, 3, 1, 9}}, true)))},
        {"a LONG instead of a SHORT", withSegment(kJpeg, exifSegment(tiffBlock({{0x0112, 4, 1, 6}}, true)))},
        {"two values", withSegment(kJpeg, exifSegment(tiffBlock({{0x0112, 3, 2, 6}}, true)))},
        {"an unknown byte order", withSegment(kJpeg, exifSegment("XX" + good.substr(2)))},
        {"not TIFF's 42", withSegment(kJpeg, exifSegment(good.substr(0, 3) + "\x2B" + good.substr(4)))},
        {"a directory past the block",
         withSegment(kJpeg, exifSegment(good.substr(0, 4) + "\xFF\xFF\xFF\xF0" + good.substr(8)))},
        {"more entries than the block holds",
         withSegment(kJpeg, exifSegment(other.substr(0, 8) + "\xFF\xFF" + other.substr(10)))},
        {"the entry cut short", withSegment(kJpeg, exifSegment(cut(good, 18)))},
        {"the TIFF header cut short", withSegment(kJpeg, exifSegment(cut(good, 6)))},
        {"\"Exif\" without its two zeros",
         withSegment(kJpeg, std::string("\xFF\xE1\x00\x0C", 4) + "Exif" + cut(good, 6))},
        // The segment claims more bytes than the file has: the file ends inside the Exif block.
        {"a segment longer than the file", cut(hosttest::withOrientation(kJpeg, 6), 2 + 4 + 6 + 12)},
        {"a segment length below 2", withSegment(kJpeg, std::string("\xFF\xE1\x00\x01", 4))},
        {"no marker where one belongs", withSegment(kJpeg, "garbage") + hosttest::withOrientation(kJpeg, 6)},
    };
    for (const Case& c : cases) {
        // An exact-size copy, so that a read past the end is a read past the allocation.
        const std::vector<char> bytes(c.jpeg.begin(), c.jpeg.end());
        EXPECT_EQ(readJpegOrientation(std::string_view(bytes.data(), bytes.size())), 1) << c.what;
    }
}

TEST(ExifOrientation, TurnsAndMirrorsAsEachValueAsks) {
    // 3 x 2, each pixel's red its index: 0 1 2 / 3 4 5.
    felt::Image image(3, 2);
    for (int i = 0; i < 6; ++i) image.setPixel(i % 3, i / 3, {static_cast<std::uint8_t>(i), 0, 0, 255});
    const struct {
        int orientation;
        int width;
        std::vector<int> shown;  // the pixels as shown, row by row
    } cases[] = {
        {1, 3, {0, 1, 2, 3, 4, 5}}, {2, 3, {2, 1, 0, 5, 4, 3}}, {3, 3, {5, 4, 3, 2, 1, 0}},
        {4, 3, {3, 4, 5, 0, 1, 2}}, {5, 2, {0, 3, 1, 4, 2, 5}}, {6, 2, {3, 0, 4, 1, 5, 2}},
        {7, 2, {5, 2, 4, 1, 3, 0}}, {8, 2, {2, 5, 1, 4, 0, 3}}, {0, 3, {0, 1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        const felt::Image shown = applyOrientation(image, c.orientation);
        ASSERT_EQ(shown.width, c.width) << c.orientation;
        ASSERT_EQ(shown.height, 6 / c.width) << c.orientation;
        std::vector<int> reds;
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x) reds.push_back(shown.pixelAt(x, y).r);
        EXPECT_EQ(reds, c.shown) << c.orientation;
    }
}

}  // namespace
