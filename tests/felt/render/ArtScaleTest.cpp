// Art scales: the texture cache loads the 2x or 3x file beside an image when the view's pixel scale
// wants it, falls back to the 1x file when that one is missing, damaged or of the wrong size, keeps
// every texture's size in points, changes the art in place when the scale changes, and lets go of
// what nobody uses.
#include "felt/render/TextureCache.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "felt/backend/ImageFile.h"
#include "felt/base/Ref.h"
#include "felt/io/TempDir.h"
#include "felt/render/RenderDevice.h"
#include "felt/render/Texture.h"

using namespace felt;

namespace {

TEST(ArtScale, TheSmallestArtAtLeastThePixelScaleWithinFivePercent) {
    const struct {
        float pixelScale;
        int art;
    } cases[] = {{0.5f, 1}, {1.0f, 1}, {1.04f, 1}, {1.06f, 2}, {1.5f, 2}, {2.0f, 2}, {2.09f, 2},
                 {2.11f, 3}, {2.25f, 3}, {3.0f, 3}, {8.5f, 3}};
    for (const auto& c : cases) EXPECT_EQ(TextureCache::artScaleFor(c.pixelScale), c.art) << c.pixelScale;
}

TEST(ArtScale, FileNamesCarryTheScaleBeforeTheExtension) {
    EXPECT_EQ(TextureCache::scaledFile("ui/dlg.png", 2), "ui/dlg@2x.png");
    EXPECT_EQ(TextureCache::scaledFile("/a.b/c.plist", 3), "/a.b/c@3x.plist");
    EXPECT_EQ(TextureCache::scaledFile("/a.b/noext", 2), "/a.b/noext@2x");
    EXPECT_EQ(TextureCache::scaledFile("card.png", 1), "card.png");
    EXPECT_EQ(TextureCache::unscaledFile("cards/Card01@2x.png"), "cards/Card01.png");
    EXPECT_EQ(TextureCache::unscaledFile("/x/y@3x"), "/x/y");
    for (const char* same : {"a.png", "a@1x.png", "a@x.png", "mail@2.png", "@2x.d/a.png"})
        EXPECT_EQ(TextureCache::unscaledFile(same), same);
}

// A 4 x 3 point image whose every pixel is `color`, at `scale` pixels per point.
Image solid(int scale, Color4B color) {
    return Image(4 * scale, 3 * scale, color);
}

class ArtScaleCache : public ::testing::Test {
protected:
    void TearDown() override {
        cache_.removeAllTextures();
        cache_.setPixelScale(1);
        AutoreleasePool::shared().drain();
    }
    std::string image(const std::string& name, const Image& pixels) {
        EXPECT_TRUE(saveImagePng(pixels, dir_.file(name)));
        return dir_.file(name);
    }

    TextureCache& cache_ = TextureCache::shared();
    felt::testing::TempDir dir_;
};

TEST_F(ArtScaleCache, LoadsTheArtOfItsScaleAndFallsBackToTheOneX) {
    const Color4B one{10, 0, 0, 255}, two{20, 0, 0, 255};
    const struct {
        const char* name;
        const char* twice;       // what lies beside it as name@2x.png: "" nothing, "good", "wrong size", "damaged"
        bool showsTwice;
    } cases[] = {
        {"plain", "", false},
        {"sharp", "good", true},
        {"odd", "wrong size", false},
        {"broken", "damaged", false},
    };
    cache_.setPixelScale(2);
    EXPECT_EQ(cache_.getArtScale(), 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = image(std::string(c.name) + ".png", solid(1, one));
        const std::string twice = dir_.file(std::string(c.name) + "@2x.png");
        if (std::string(c.twice) == "good") image(std::string(c.name) + "@2x.png", solid(2, two));
        if (std::string(c.twice) == "wrong size") image(std::string(c.name) + "@2x.png", Image(9, 6, two));
        if (std::string(c.twice) == "damaged") std::ofstream(twice, std::ios::binary) << "\x89PNG\r\n\x1a\nnot really";

        Texture* texture = cache_.addImage(base);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getContentSize(), Size(4, 3)) << "the points of the 1x image, whatever is shown";
        EXPECT_EQ(texture->getPath(), base);
        EXPECT_EQ(texture->getScale(), c.showsTwice ? 2.0f : 1.0f);
        EXPECT_EQ(texture->getPixelsWide(), c.showsTwice ? 8 : 4);
        EXPECT_EQ(texture->getFile(), c.showsTwice ? twice : base);
        EXPECT_EQ(texture->getImage().pixelAt(0, 0), c.showsTwice ? two : one);
    }
}

TEST_F(ArtScaleCache, AChangeOfScaleReadsTheOtherArtIntoTheSameTextures) {
    const std::string base = image("card.png", solid(1, {1, 0, 0, 255}));
    image("card@2x.png", solid(2, {2, 0, 0, 255}));
    image("card@3x.png", solid(3, {3, 0, 0, 255}));
    const std::string lone = image("lone.png", solid(1, {9, 0, 0, 255}));

    RefPtr<Texture> held(cache_.addImage(base));  // as a sprite holds it
    RefPtr<Texture> loneHeld(cache_.addImage(lone));
    ASSERT_TRUE(held && loneHeld);
    EXPECT_EQ(held->getScale(), 1.0f);
    for (const float pixelScale : {2.0f, 2.5f, 1.0f, 1.9f}) {
        SCOPED_TRACE(pixelScale);
        cache_.setPixelScale(pixelScale);
        const int art = TextureCache::artScaleFor(pixelScale);
        EXPECT_EQ(cache_.getTextureForKey(base), held.get()) << "the same object: sprites keep it";
        EXPECT_EQ(held->getScale(), float(art));
        EXPECT_EQ(held->getContentSize(), Size(4, 3));
        EXPECT_EQ(held->getImage().pixelAt(1, 1).r, art);
        EXPECT_EQ(loneHeld->getScale(), 1.0f) << "an image without art of that scale stays as it is";
    }
}

TEST_F(ArtScaleCache, WhatNobodyHoldsIsLetGo) {
    // Beyond kUnusedBytes of unused pixels the oldest go as a new image loads; a held one stays.
    constexpr int kSide = 1024;  // 4 MB of pixels, the whole allowance
    static_assert(std::size_t(kSide) * kSide * 4 == TextureCache::kUnusedBytes);
    const std::string held = image("held.png", Image(kSide, kSide, {0, 0, 0, 255}));
    const std::string first = image("first.png", Image(kSide, kSide, {1, 0, 0, 255}));
    const std::string second = image("second.png", Image(kSide, kSide, {2, 0, 0, 255}));
    const std::string third = image("third.png", Image(4, 4, {3, 0, 0, 255}));
    RefPtr<Texture> keep(cache_.addImage(held));
    ASSERT_NE(cache_.addImage(first), nullptr);
    ASSERT_NE(cache_.addImage(second), nullptr);
    AutoreleasePool::shared().drain();  // the frame ends: nobody took the first two
    ASSERT_NE(cache_.addImage(third), nullptr);
    EXPECT_EQ(cache_.getTextureForKey(first), nullptr) << "the oldest unused one went";
    EXPECT_NE(cache_.getTextureForKey(second), nullptr) << "within the allowance";
    EXPECT_EQ(cache_.getTextureForKey(held), keep.get());

    // A change of scale lets every unused texture go rather than read its art again.
    cache_.setPixelScale(2);
    EXPECT_EQ(cache_.getTextureForKey(second), nullptr);
    EXPECT_EQ(cache_.getTextureForKey(held), keep.get());
}

// Records what a texture asks of the device.
class SmoothDevice : public RenderDevice {
public:
    std::vector<std::pair<TextureHandle, bool>> smooth;
    int created = 0;

    TextureHandle createTexture(const Image&) override { return reinterpret_cast<TextureHandle>(++created); }
    TextureHandle createTargetTexture(int, int) override { return nullptr; }
    void updateTexture(TextureHandle, const Image&) override {}
    void destroyTexture(TextureHandle) override {}
    void setTextureSmooth(TextureHandle texture, bool on) override { smooth.emplace_back(texture, on); }
    void setTarget(TextureHandle) override {}
    void clear(Color4B) override {}
    void drawTriangles(TextureHandle, BlendMode, const Vertex*, int, const int*, int) override {}
    bool readPixels(Image&) override { return false; }
    Size getOutputSize() const override { return {}; }
    void present() override {}
};

TEST_F(ArtScaleCache, ArtAboveOneXIsSampledSmoothlyAndOneXKeepsTheNearestPixel) {
    const std::string base = image("s.png", solid(1, {1, 0, 0, 255}));
    image("s@2x.png", solid(2, {2, 0, 0, 255}));
    RefPtr<Texture> texture(cache_.addImage(base));
    SmoothDevice device;
    texture->handleFor(device);
    EXPECT_TRUE(device.smooth.empty()) << "1x art: the device's default, never asked";
    cache_.setPixelScale(2);
    const RenderDevice::TextureHandle handle = texture->handleFor(device);
    ASSERT_EQ(device.smooth.size(), 1u);
    EXPECT_EQ(device.smooth[0], std::make_pair(handle, true));
    texture->handleFor(device);
    EXPECT_EQ(device.smooth.size(), 1u) << "asked once per device texture";
}

}  // namespace
