// Image files decode straight into RGBA bytes from whatever layout the file has: the pixels must
// come out the same for true colour with and without alpha, palettes (with transparency) and JPEG.
#include "felt/backend/ImageFile.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "felt/io/FileService.h"
#include "support/ForgedImages.h"

namespace {

namespace fs = std::filesystem;
using felt::Color4B;

constexpr int kWidth = 5, kHeight = 3;

// Four colours, one of them half transparent, laid out so that rows and columns differ.
const Color4B kColours[] = {{255, 0, 0, 255}, {0, 200, 0, 255}, {10, 20, 250, 255}, {240, 230, 0, 128}};
int indexAt(int x, int y, bool solid) {
    return solid ? 2 : (x + 2 * y) % 4;
}

// A surface of the given SDL format painted with the colours by indexAt; palettes get the four.
SDL_Surface* paint(Uint32 format, bool solid) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 0, format);
    if (!surface) return nullptr;
    if (surface->format->palette) {
        SDL_Color colours[4];
        for (int i = 0; i < 4; ++i) colours[i] = {kColours[i].r, kColours[i].g, kColours[i].b, kColours[i].a};
        SDL_SetPaletteColors(surface->format->palette, colours, 0, 4);
    }
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            auto* row = static_cast<Uint8*>(surface->pixels) + y * surface->pitch;
            const Color4B c = kColours[indexAt(x, y, solid)];
            if (surface->format->palette) {
                row[x] = static_cast<Uint8>(indexAt(x, y, solid));
            } else {
                const Uint32 value = SDL_MapRGBA(surface->format, c.r, c.g, c.b, c.a);
                SDL_memcpy(row + x * surface->format->BytesPerPixel, &value, surface->format->BytesPerPixel);
            }
        }
    return surface;
}

TEST(ImageFileTest, EveryLayoutDecodesToTheSameRgbaPixels) {
    const fs::path dir = fs::temp_directory_path() / ("felt_imagefile_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const struct {
        const char* name;
        Uint32 format;
        bool hasAlpha;
        bool jpeg;
    } cases[] = {
        {"rgba", SDL_PIXELFORMAT_ABGR8888, true, false}, {"argb", SDL_PIXELFORMAT_ARGB8888, true, false},
        {"rgb", SDL_PIXELFORMAT_RGB24, false, false},    {"palette", SDL_PIXELFORMAT_INDEX8, true, false},
        {"jpeg", SDL_PIXELFORMAT_RGB24, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // JPEG is lossy: one solid colour, which it keeps within a few steps.
        SDL_Surface* surface = paint(c.format, c.jpeg);
        ASSERT_NE(surface, nullptr) << SDL_GetError();
        const std::string path = (dir / (std::string(c.name) + (c.jpeg ? ".jpg" : ".png"))).string();
        ASSERT_EQ(c.jpeg ? IMG_SaveJPG(surface, path.c_str(), 100) : IMG_SavePNG(surface, path.c_str()), 0)
            << IMG_GetError();
        SDL_FreeSurface(surface);

        const auto image = felt::loadImageFile(path);
        ASSERT_TRUE(image.has_value());
        ASSERT_EQ(image->width, kWidth);
        ASSERT_EQ(image->height, kHeight);
        ASSERT_EQ(image->pixels.size(), std::size_t(kWidth * kHeight * 4));
        const int tolerance = c.jpeg ? 8 : 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const Color4B want = kColours[indexAt(x, y, c.jpeg)], got = image->pixelAt(x, y);
                EXPECT_NEAR(got.r, want.r, tolerance) << x << "," << y;
                EXPECT_NEAR(got.g, want.g, tolerance) << x << "," << y;
                EXPECT_NEAR(got.b, want.b, tolerance) << x << "," << y;
                EXPECT_EQ(got.a, c.hasAlpha ? want.a : 255) << x << "," << y;
            }
    }
    EXPECT_FALSE(felt::loadImageFile((dir / "missing.png").string()).has_value());
    fs::remove_all(dir);
}

// Only PNG and JPEG are decoded: SDL_image knows many more formats, and its SVG and GIF readers
// misbehave on stray bytes. A BMP (a format it reads well) shows the refusal is by kind, not by damage.
TEST(ImageFileTest, FormatsOtherThanPngAndJpegAreRefused) {
    const fs::path dir = fs::temp_directory_path() / ("felt_imagekinds_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    SDL_Surface* surface = paint(SDL_PIXELFORMAT_RGB24, true);
    ASSERT_NE(surface, nullptr);
    const std::string bmp = (dir / "picture.png").string();
    ASSERT_EQ(SDL_SaveBMP(surface, bmp.c_str()), 0);
    SDL_FreeSurface(surface);
    EXPECT_FALSE(felt::loadImageFile(bmp).has_value());

    const std::pair<const char*, const char*> texts[] = {
        {"vector.png", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><rect/></svg>"},
        {"atlas.plist", "<?xml version=\"1.0\"?><plist><dict><key>svg</key><string><svg</string></dict></plist>"},
        {"anim.png", "GIF89a\x04\x00\x04\x00\x80\x00\x00"},
    };
    for (const auto& [name, text] : texts) {
        SCOPED_TRACE(name);
        std::ofstream((dir / name).string(), std::ios::binary) << text;
        EXPECT_FALSE(felt::loadImageFile((dir / name).string()).has_value());
    }
    fs::remove_all(dir);
}

TEST(ImageFileTest, FilledImagesHoldTheirFillEverywhere) {
    const Color4B fills[] = {{0, 0, 0, 0}, {7, 7, 7, 7}, {1, 2, 3, 4}};
    for (const Color4B& fill : fills) {
        const felt::Image image(3, 2, fill);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                const Color4B got = image.pixelAt(x, y);
                EXPECT_EQ(got.r, fill.r);
                EXPECT_EQ(got.g, fill.g);
                EXPECT_EQ(got.b, fill.b);
                EXPECT_EQ(got.a, fill.a);
            }
    }
    EXPECT_TRUE(felt::Image(0, 5, {1, 1, 1, 1}).empty());
}

}  // namespace

namespace {

namespace fs = std::filesystem;

TEST(ImageFile, SavingReplacesTheOldPictureWholeAndLeavesNoTemporary) {
    const fs::path dir = fs::temp_directory_path() / "tavolin8-imagefile-test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "card.png").string();

    ASSERT_TRUE(felt::saveImagePng(felt::Image(4, 4, {255, 0, 0, 255}), path));
    ASSERT_TRUE(felt::saveImagePng(felt::Image(8, 2, {0, 0, 255, 255}), path));
    const auto image = felt::loadImageFile(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 8);
    EXPECT_EQ(image->pixelAt(1, 1), felt::Color4B(0, 0, 255, 255));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    // A folder where the file should go: the save fails and nothing is left behind.
    fs::create_directories(dir / "taken.png");
    EXPECT_FALSE(felt::saveImagePng(felt::Image(4, 4), (dir / "taken.png").string()));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
    fs::remove_all(dir);
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// SDL_image's PNG reader loops for ever on a PNG cut short (it does not notice the end of its
// input), so such a file must be refused before it is decoded: a damaged photo may never hang
// the game's start.
TEST(ImageFile, APngCutShortIsRefusedAtOnce) {
    const fs::path dir = fs::temp_directory_path() / ("tavolin8-imagefile-cut-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string whole = (dir / "whole.png").string();
    ASSERT_TRUE(felt::saveImagePng(felt::Image(16, 16, {200, 30, 40, 255}), whole));
    const auto bytes = felt::FileService::readBytes(whole, 1 << 20);
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(felt::pngChunksReachEnd(*bytes));
    EXPECT_TRUE(felt::loadImageFile(whole));

    const std::size_t cuts[] = {8, 20, 33, bytes->size() / 2, bytes->size() - 12, bytes->size() - 1};
    for (const std::size_t cut : cuts) {
        SCOPED_TRACE(cut);
        const std::string part = bytes->substr(0, cut);
        EXPECT_FALSE(felt::pngChunksReachEnd(part));
        const std::string path = (dir / "cut.png").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << part;
        EXPECT_FALSE(felt::loadImageFile(path));
    }
    // A chunk whose length runs past the end, the rest of the file intact.
    std::string forged = *bytes;
    forged[33] = '\x7f';  // the length of the chunk after IHDR
    EXPECT_FALSE(felt::pngChunksReachEnd(forged));
    EXPECT_TRUE(felt::pngChunksReachEnd("not a PNG at all"));
    fs::remove_all(dir);
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// A few hundred bytes of PNG or JPEG can declare more pixels than memory holds; the decoders ask for
// all of it before reading a pixel. Such an image is refused from its header, with the reason, and a
// picture within the bound still loads (shown here with a lower bound on a small real picture).
TEST(ImageFile, AnImageDeclaringTooManyPixelsIsRefusedFromItsHeader) {
    const fs::path dir = fs::temp_directory_path() / ("tavolin8-imagefile-bomb-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string png = (dir / "small.png").string(), jpeg = (dir / "small.jpg").string();
    ASSERT_TRUE(felt::saveImagePng(felt::Image(16, 16, {200, 30, 40, 255}), png));
    SDL_Surface* surface = paint(SDL_PIXELFORMAT_RGB24, true);
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(IMG_SaveJPG(surface, jpeg.c_str(), 90), 0) << IMG_GetError();
    SDL_FreeSurface(surface);
    const std::string pngBytes = felt::FileService::readBytes(png, 1 << 20).value_or("");
    const std::string jpegBytes = felt::FileService::readBytes(jpeg, 1 << 20).value_or("");

    for (const auto& [path, width, height] : {std::tuple{png, 16u, 16u}, std::tuple{jpeg, 5u, 3u}}) {
        SCOPED_TRACE(path);
        const std::uint64_t pixels = std::uint64_t{width} * height;
        EXPECT_TRUE(felt::loadImageFile(path, nullptr, pixels));
        std::string why;
        EXPECT_FALSE(felt::loadImageFile(path, &why, pixels - 1));
        EXPECT_EQ(why, std::to_string(width) + " x " + std::to_string(height) + " pixels, more than " +
                           std::to_string(pixels - 1));
    }

    // Just over the shared bound of 64 megapixels (an 8000 x 8000 photo), in both kinds and shapes.
    const struct {
        const char* name;
        const std::string& bytes;
        std::uint32_t width, height;
    } bombs[] = {
        {"bomb.png", pngBytes, 8001, 8000},
        {"tall.png", pngBytes, 1000, 64001},
        {"bomb.jpg", jpegBytes, 8001, 8000},
        {"wide.jpg", jpegBytes, 65535, 977},
    };
    for (const auto& bomb : bombs) {
        SCOPED_TRACE(bomb.name);
        const std::string forged = testsupport::withDeclaredSize(bomb.bytes, bomb.width, bomb.height);
        ASSERT_EQ(felt::pngOrJpegSize(forged), (felt::ImageSize{bomb.width, bomb.height}));
        ASSERT_GT(std::uint64_t{bomb.width} * bomb.height, felt::kMaxImagePixels);
        const std::string path = (dir / bomb.name).string();
        std::ofstream(path, std::ios::binary) << forged;
        std::string why;
        EXPECT_FALSE(felt::loadImageFile(path, &why));
        EXPECT_EQ(why, std::to_string(bomb.width) + " x " + std::to_string(bomb.height) +
                           " pixels, more than 64000000");
    }
    fs::remove_all(dir);
}

}  // namespace

namespace {

namespace fs = std::filesystem;

void putBe32(std::string& out, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>(v >> (8 * i)));
}

void putChunk(std::string& png, const char* type, const std::string& data) {
    putBe32(png, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    putBe32(png, testsupport::crc32(body));
}

// A PNG of 8-bit RGB or RGBA `pixels` (RGBA in memory), each row filtered with filters[y % 5], its
// data in `parts` IDAT chunks.
std::string writePng(const felt::Image& pixels, bool alpha, const int* filters, int parts) {
    const int channels = alpha ? 4 : 3, w = pixels.width, h = pixels.height;
    const std::size_t rowBytes = static_cast<std::size_t>(w) * channels;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(h) * rowBytes), raw;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c)
                rows[y * rowBytes + x * channels + c] =
                    pixels.pixels[(static_cast<std::size_t>(y) * w + x) * 4 + c];
    for (int y = 0; y < h; ++y) {
        const int filter = filters[y % 5];
        raw.push_back(static_cast<std::uint8_t>(filter));
        for (std::size_t x = 0; x < rowBytes; ++x) {
            const int v = rows[y * rowBytes + x];
            const int a = x >= static_cast<std::size_t>(channels) ? rows[y * rowBytes + x - channels] : 0;
            const int b = y > 0 ? rows[(y - 1) * rowBytes + x] : 0;
            const int c = y > 0 && x >= static_cast<std::size_t>(channels)
                              ? rows[(y - 1) * rowBytes + x - channels]
                              : 0;
            const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            const int predicted = filter == 1   ? a
                                  : filter == 2 ? b
                                  : filter == 3 ? (a + b) / 2
                                  : filter == 4 ? (pa <= pb && pa <= pc ? a
                                                   : pb <= pc           ? b
                                                                        : c)
                                                : 0;
            raw.push_back(static_cast<std::uint8_t>(v - predicted));
        }
    }
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
    std::string compressed(libdeflate_zlib_compress_bound(compressor, raw.size()), '\0');
    compressed.resize(
        libdeflate_zlib_compress(compressor, raw.data(), raw.size(), compressed.data(), compressed.size()));
    libdeflate_free_compressor(compressor);
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    putBe32(header, static_cast<std::uint32_t>(w));
    putBe32(header, static_cast<std::uint32_t>(h));
    header += std::string{8, static_cast<char>(alpha ? 6 : 2), 0, 0, 0};
    putChunk(png, "IHDR", header);
    putChunk(png, "tEXt", std::string("Comment\0made by the test", 24));
    const std::size_t part = compressed.size() / parts + 1;
    for (std::size_t at = 0; at < compressed.size(); at += part)
        putChunk(png, "IDAT", compressed.substr(at, part));
    putChunk(png, "IEND", "");
    return png;
}

felt::Image noise(int w, int h, bool alpha, std::uint32_t seed) {
    felt::Image image(w, h);
    std::uint32_t s = seed;
    for (auto& byte : image.pixels) byte = static_cast<std::uint8_t>((s = s * 1664525u + 1013904223u) >> 24);
    if (!alpha)
        for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    return image;
}

// SDL_image's reading of a file, as RGBA: the reference the game's own reader must match.
std::optional<felt::Image> viaSdlImage(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return std::nullopt;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return std::nullopt;
    felt::Image image(rgba->w, rgba->h);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&image.pixels[static_cast<std::size_t>(y) * rgba->w * 4],
                    static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    SDL_FreeSurface(rgba);
    return image;
}

// The common PNG (8-bit RGB or RGBA) is read by the game's own reader: every filter, in any mix,
// over one or several data chunks, gives the pixels written and SDL_image's pixels. A chunk whose
// checksum does not match, or image data that does not inflate to the rows, is refused as damaged.
TEST(ImageFile, TheCommonPngReadsAsSdlImageReadsIt) {
    const fs::path dir =
        fs::temp_directory_path() / ("tavolin8-imagefile-common-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const int sameFilter[5][5] = {
        {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}, {2, 2, 2, 2, 2}, {3, 3, 3, 3, 3}, {4, 4, 4, 4, 4}};
    const int mixed[5] = {4, 3, 0, 2, 1};
    const struct {
        int w, h;
        bool alpha;
        const int* filters;
        int parts;
    } cases[] = {
        {17, 9, true, sameFilter[0], 1},   {17, 9, true, sameFilter[1], 1},
        {17, 9, true, sameFilter[2], 2},   {17, 9, true, sameFilter[3], 1},
        {17, 9, true, sameFilter[4], 3},   {31, 23, false, sameFilter[1], 1},
        {31, 23, false, sameFilter[3], 1}, {31, 23, false, sameFilter[4], 1},
        {64, 40, false, mixed, 4},         {64, 40, true, mixed, 1},
        {1, 7, false, mixed, 1},           {1, 1, true, sameFilter[4], 1},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.w) + "x" + std::to_string(c.h) +
                                 (c.alpha ? " rgba" : " rgb") + " filter " + std::to_string(c.filters[0]) +
                                 " case " + std::to_string(n);
        SCOPED_TRACE(name);
        const felt::Image pixels = noise(c.w, c.h, c.alpha, static_cast<std::uint32_t>(++n));
        const std::string path = (dir / ("common" + std::to_string(n) + ".png")).string();
        std::ofstream(path, std::ios::binary) << writePng(pixels, c.alpha, c.filters, c.parts);
        const auto ours = felt::loadImageFile(path);
        const auto theirs = viaSdlImage(path);
        ASSERT_TRUE(ours);
        ASSERT_TRUE(theirs);
        EXPECT_EQ(ours->pixels, pixels.pixels);
        EXPECT_EQ(theirs->pixels, pixels.pixels);
    }

    const std::string good = writePng(noise(20, 20, true, 99), true, mixed, 2);
    const std::size_t idat = good.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    std::string badChecksum = good, badData = good;
    badChecksum[idat + 10] ^= 0x40;
    for (std::size_t i = idat + 6; i < idat + 30; ++i) badData[i] = static_cast<char>(i * 37);
    // The data changed with a checksum that matches it: only the inflating can tell.
    const std::uint32_t length =
        static_cast<std::uint32_t>(static_cast<unsigned char>(good[idat - 4])) << 24 |
        static_cast<unsigned char>(good[idat - 3]) << 16 | static_cast<unsigned char>(good[idat - 2]) << 8 |
        static_cast<unsigned char>(good[idat - 1]);
    const std::uint32_t crc = testsupport::crc32(badData.substr(idat, 4 + length));
    testsupport::putBigEndian(badData, idat + 4 + length, crc, 4);
    for (const auto& [name, bytes] : {std::pair{"checksum", badChecksum}, std::pair{"data", badData}}) {
        SCOPED_TRACE(name);
        const std::string path = (dir / (std::string("bad-") + name + ".png")).string();
        std::ofstream(path, std::ios::binary) << bytes;
        std::string why;
        EXPECT_FALSE(felt::loadImageFile(path, &why));
        EXPECT_EQ(why, "the image is damaged");
    }
    fs::remove_all(dir);
}

// A decoding started ahead is what the next load of that path takes (here shown by changing the
// file in between); the load after that reads the file again, and a forgotten one is not taken.
// Many started at once each land on their own path.
TEST(ImageFile, ADecodingStartedAheadIsTakenByTheNextLoad) {
    const fs::path dir =
        fs::temp_directory_path() / ("tavolin8-imagefile-ahead-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const int filters[5] = {4, 3, 2, 1, 0};
    const std::string path = (dir / "ahead.png").string();
    const felt::Image first = noise(40, 30, true, 1), second = noise(40, 30, true, 2);
    std::ofstream(path, std::ios::binary) << writePng(first, true, filters, 1);
    EXPECT_EQ(felt::decodeAhead(path), (felt::ImageSize{40, 30}));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << writePng(second, true, filters, 1);
    EXPECT_EQ(felt::loadImageFile(path)->pixels, first.pixels);
    EXPECT_EQ(felt::loadImageFile(path)->pixels, second.pixels);
    EXPECT_TRUE(felt::decodeAhead(path));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << writePng(first, true, filters, 1);
    felt::forgetDecodedAhead(path);
    EXPECT_EQ(felt::loadImageFile(path)->pixels, first.pixels);

    // What loadImageFile refuses before decoding, decodeAhead refuses the same.
    const std::string garbage = (dir / "garbage.png").string();
    std::ofstream(garbage, std::ios::binary) << "not an image at all";
    std::string why;
    EXPECT_FALSE(felt::decodeAhead(garbage, &why));
    EXPECT_EQ(why, "not a PNG or JPEG image");
    EXPECT_FALSE(felt::decodeAhead((dir / "missing.png").string(), &why));
    EXPECT_FALSE(felt::decodeAhead(path, &why, 40 * 30 - 1));
    EXPECT_EQ(why, "40 x 30 pixels, more than 1199");

    std::vector<felt::Image> pictures;
    for (int i = 0; i < 12; ++i) {
        pictures.push_back(noise(30 + i, 20, i % 2 == 0, static_cast<std::uint32_t>(100 + i)));
        const std::string file = (dir / ("many" + std::to_string(i) + ".png")).string();
        std::ofstream(file, std::ios::binary) << writePng(pictures.back(), i % 2 == 0, filters, 2);
        ASSERT_TRUE(felt::decodeAhead(file));
    }
    for (int i = 11; i >= 0; --i) {
        const auto image = felt::loadImageFile((dir / ("many" + std::to_string(i) + ".png")).string());
        ASSERT_TRUE(image) << i;
        EXPECT_EQ(image->pixels, pictures[i].pixels) << i;
    }
    fs::remove_all(dir);
}

}  // namespace
