/*
 * Checks which texture, rectangle and size a sprite ends up with, from plain images, atlas frames
 * and replaced or damaged files. The fixture writes a small atlas to disk, and the tests load it
 * through the sprite frame cache, which names rectangles, and the texture cache, which shares one
 * texture per path. Both caches and the pixel scale live for the whole process, so they are reset
 * after each test. Sizes stay in points even when art with twice the pixels is loaded.
 */
#include "felt/scene/Sprite.h"

#include <gtest/gtest.h>

#include <fstream>

#include "felt/backend/HeadlessView.h"
#include "felt/backend/ImageFile.h"
#include "felt/core/Director.h"
#include "felt/scene/Scene.h"
#include "felt/io/TempDir.h"
#include "felt/render/Texture.h"
#include "felt/render/TextureCache.h"
#include "felt/scene/SpriteFrameCache.h"

using namespace felt;

namespace {

// Sets no view, as the tests mostly ask sprites and textures for their values; the one that needs
// drawn pixels installs its own.
class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::destroyInstance();
        // Left half red, right half blue, so a pixel tells which half it came from.
        Image atlas(64, 32, {0, 0, 255, 255});
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) atlas.setPixel(x, y, {255, 0, 0, 255});
        // A fatal failure in SetUp makes GoogleTest skip the test's body, so no test runs against
        // an atlas that was not written.
        ASSERT_TRUE(saveImagePng(atlas, dir_.file("atlas.png")));
        std::ofstream(dir_.file("atlas.plist")) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
 <key>frames</key><dict>
  <key>red</key><dict><key>x</key><integer>0</integer><key>y</key><integer>0</integer>
                     <key>w</key><integer>32</integer><key>h</key><integer>32</integer></dict>
  <key>blue</key><dict><key>x</key><integer>32</integer><key>y</key><integer>8</integer>
                     <key>w</key><integer>32</integer><key>h</key><integer>16</integer></dict>
  <key>outside</key><dict><key>x</key><integer>60</integer><key>y</key><integer>0</integer>
                     <key>w</key><integer>32</integer><key>h</key><integer>32</integer></dict>
 </dict>
 <key>metadata</key><dict><key>texture</key><string>atlas.png</string>
   <key>width</key><integer>64</integer><key>height</key><integer>32</integer></dict>
</dict></plist>)";
    }
    void TearDown() override {
        AutoreleasePool::shared().drain();  // no frame ran to do it
        // Frames and textures go after the pool, when the sprites made by the test no longer hold
        // them.
        SpriteFrameCache::shared().removeAllSpriteFrames();
        TextureCache::shared().removeAllTextures();
        // The scale belongs to the shared texture cache. Left at 2, it would make the next test
        // look for art with twice the pixels.
        TextureCache::shared().setPixelScale(1);
        Director::destroyInstance();
    }

    // atlas@2x.png: the atlas at 2 pixels per point, and atlas@2x.plist naming its frames in those
    // pixels (the scale key left out when `withScale` is false).
    void writeTwiceAtlas(bool withScale) {
        // Uses 200 where the 1x atlas has 255, so the two files differ in colour as well as in
        // size.
        Image atlas(128, 64, {0, 0, 200, 255});
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) atlas.setPixel(x, y, {200, 0, 0, 255});
        ASSERT_TRUE(saveImagePng(atlas, dir_.file("atlas@2x.png")));
        // The red and blue frames are the 1x ones doubled: blue at (64, 16), 64 x 32 pixels, is
        // (32, 8), 32 x 16 points at scale 2. "dot" has no 1x counterpart, so finding it proves
        // which plist was read.
        std::ofstream(dir_.file("atlas@2x.plist")) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
 <key>frames</key><dict>
  <key>red</key><dict><key>x</key><integer>0</integer><key>y</key><integer>0</integer>
                     <key>w</key><integer>64</integer><key>h</key><integer>64</integer></dict>
  <key>blue</key><dict><key>x</key><integer>64</integer><key>y</key><integer>16</integer>
                     <key>w</key><integer>64</integer><key>h</key><integer>32</integer></dict>
  <key>dot</key><dict><key>x</key><integer>0</integer><key>y</key><integer>0</integer>
                     <key>w</key><integer>2</integer><key>h</key><integer>2</integer></dict>
 </dict>
 <key>metadata</key><dict><key>texture</key><string>atlas@2x.png</string>
   <key>width</key><integer>128</integer><key>height</key><integer>64</integer>)"
                                                   << (withScale ? "<key>scale</key><integer>2</integer>" : "")
                                                   << "</dict>\n</dict></plist>";
    }

    felt::testing::TempDir dir_;
};

TEST_F(SpriteTest, FramesOfAnAtlasShareItsTexture) {
    SpriteFrameCache& frames = SpriteFrameCache::shared();
    ASSERT_TRUE(frames.addSpriteFramesWithFile(dir_.file("atlas.plist")));
    // The frame runs from x 60 to 92 in a texture 64 wide. It is left out without failing the rest
    // of the atlas.
    EXPECT_EQ(frames.getSpriteFrame("outside"), nullptr);  // beyond the texture: skipped

    Sprite* red = Sprite::createWithSpriteFrameName("red");
    Sprite* blue = Sprite::createWithSpriteFrameName("blue");
    ASSERT_TRUE(red && blue);
    EXPECT_EQ(red->getTexture(), blue->getTexture());
    EXPECT_EQ(blue->getTextureRect(), Rect(32, 8, 32, 16));
    EXPECT_EQ(blue->getContentSize(), Size(32, 16));
    EXPECT_EQ(blue->getAnchorPoint(), Vec2(0.5f, 0.5f));
    Sprite* missing = Sprite::createWithSpriteFrameName("missing");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getTexture(), TextureCache::shared().placeholder());

    EXPECT_TRUE(red->setSpriteFrame("blue"));
    EXPECT_EQ(red->getTextureRect(), Rect(32, 8, 32, 16));
    EXPECT_FALSE(red->setSpriteFrame("missing"));
    // The sprite showed "blue" last, so the placeholder is 32 x 16 and not the 32 x 32 the sprite
    // began with. Its rectangle starts at (0, 0), since the placeholder is a texture of its own
    // and not part of the atlas.
    EXPECT_EQ(red->getTexture(), TextureCache::shared().placeholder(32, 16));  // in the size it had
    EXPECT_EQ(red->getTextureRect(), Rect(0, 0, 32, 16));

    // Takes away the names that came from this plist. The sprites hold the texture themselves and
    // go on showing it.
    frames.removeSpriteFramesFromFile(dir_.file("atlas.plist"));
    EXPECT_EQ(frames.getSpriteFrame("red"), nullptr);
    EXPECT_NE(blue->getTexture(), nullptr);  // sprites keep what they show
}

TEST_F(SpriteTest, AnAtlasAtTwiceThePixelsShowsItsFramesAtTheSamePoints) {
    for (const bool withScale : {true, false}) {
        SCOPED_TRACE(withScale ? "the 2x atlas" : "a 2x atlas without its scale: the 1x one is read");
        // Writes over the files of the round before, so the second round has the same image but a
        // plist without its scale.
        writeTwiceAtlas(withScale);
        TextureCache::shared().setPixelScale(2);
        SpriteFrameCache& frames = SpriteFrameCache::shared();
        // Asked for by the 1x name; the cache itself looks for the @2x files because of the pixel
        // scale.
        ASSERT_TRUE(frames.addSpriteFramesWithFile(dir_.file("atlas.plist")));
        // "dot" is only in the 2x atlas: 2 pixels there, 1 point.
        SpriteFrame* dot = frames.getSpriteFrame("dot");
        // Present just when the 2x plist was used. Without a scale key its numbers cannot be
        // turned into points, so the 1x plist is read instead and knows no "dot".
        EXPECT_EQ(dot != nullptr, withScale);
        if (dot) EXPECT_EQ(dot->getRect(), Rect(0, 0, 1, 1));
        Sprite* blue = Sprite::createWithSpriteFrameName("blue");
        ASSERT_NE(blue, nullptr);
        EXPECT_EQ(blue->getTextureRect(), Rect(32, 8, 32, 16));
        EXPECT_EQ(blue->getContentSize(), Size(32, 16));
        // Either way the texture is the 2x art under the 1x name.
        EXPECT_EQ(blue->getTexture()->getPixelsWide(), 128);
        EXPECT_EQ(blue->getTexture()->getPath(), dir_.file("atlas.png"));
        RefPtr<Sprite> shown(blue);

        // Back at 1x: the same texture shows the 1x art, the sprite its same points.
        TextureCache::shared().setPixelScale(1);
        // The sprite was not touched, so the change of scale has replaced the pixels inside the
        // texture it already holds.
        EXPECT_EQ(blue->getTexture()->getPixelsWide(), 64);
        EXPECT_EQ(blue->getContentSize(), Size(32, 16));
        // Both caches must be empty before the next round, or "dot" from this round would still be
        // found and the plist without a scale would go untested.
        frames.removeAllSpriteFrames();
        TextureCache::shared().removeAllTextures();
    }
}

// A view of 1280 x 1920 pixels shows the 640 x 960 design at 2 pixels per point: the 2x art is drawn
// pixel for pixel where the 1x art covers the same points in a 640 x 960 view.
TEST_F(SpriteTest, AViewOfTwiceThePixelsDrawsTheTwiceArtPixelForPixel) {
    // Neighbouring pixels are black and white, so a shift by half a pixel or any smoothing would
    // mix them to grey and fail the exact comparison.
    Image fine(16, 16, {255, 255, 255, 255});  // a checkerboard of single pixels: 2x art only
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if ((x + y) % 2) fine.setPixel(x, y, {0, 0, 0, 255});
    // Flat grey occurs nowhere in the checkerboard, so the captured pixels show which of the two
    // files was drawn.
    ASSERT_TRUE(saveImagePng(Image(8, 8, {128, 128, 128, 255}), dir_.file("fine.png")));
    ASSERT_TRUE(saveImagePng(fine, dir_.file("fine@2x.png")));
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        // Each scale starts over with a new director and no cached textures; otherwise the second
        // round could reuse what the first one loaded.
        Director::destroyInstance();
        TextureCache::shared().removeAllTextures();
        auto view = std::make_unique<HeadlessView>(640 * scale, 960 * scale);
        HeadlessView* headless = view.get();
        Director::getInstance()->setView(std::move(view));
        // The pixel scale is not set by hand here. It follows from the view against the design:
        // 1280 x 1920 pixels for 640 x 960 points makes 2.
        Director::getInstance()->setDesignResolution(640, 960);
        Scene* scene = Scene::create();
        Director::getInstance()->runScene(scene);
        Sprite* sprite = Sprite::create(dir_.file("fine.png"));
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getContentSize(), Size(8, 8));
        sprite->setPosition(104, 904);  // points 100 ... 108 across, 900 ... 908 up
        scene->addChild(sprite);
        const Image shot = headless->capture();
        // The sprite's top left point (100, 908) is pixel (100, 52) * scale.
        const int x0 = 100 * scale, y0 = 52 * scale;
        // Covers the sprite's whole square: pixels 100 to 107 across and 52 to 59 down at scale 1,
        // 200 to 215 and 104 to 119 at scale 2.
        for (int y = 0; y < 8 * scale; ++y)
            for (int x = 0; x < 8 * scale; ++x) {
                const Color4B want = scale == 1 ? Color4B(128, 128, 128, 255) : fine.pixelAt(x, y);
                ASSERT_EQ(shot.pixelAt(x0 + x, y0 + y), want) << x << "," << y;
            }
        // The pixel just left of the sprite must differ from the sprite's first one, which would
        // fail if the edge were drawn one pixel too far out.
        EXPECT_NE(shot.pixelAt(x0 - 1, y0), shot.pixelAt(x0, y0)) << "nothing drawn beyond its points";
    }
}

// Covers a plist that does not parse, one that parses but names an absent texture and has no
// frames, and one that does not exist, then the same for images. Unlike createOrPlaceholder,
// Sprite::create gives null here.
TEST_F(SpriteTest, BadAtlasesAndImagesGiveNothing) {
    std::ofstream(dir_.file("garbage.plist")) << "not a plist";
    std::ofstream(dir_.file("notexture.plist"))
        << R"(<plist><dict><key>frames</key><dict/><key>metadata</key><dict>)"
           R"(<key>texture</key><string>none.png</string></dict></dict></plist>)";
    std::ofstream(dir_.file("broken.png")) << "PNG? no";
    EXPECT_FALSE(SpriteFrameCache::shared().addSpriteFramesWithFile(dir_.file("garbage.plist")));
    EXPECT_FALSE(SpriteFrameCache::shared().addSpriteFramesWithFile(dir_.file("notexture.plist")));
    EXPECT_FALSE(SpriteFrameCache::shared().addSpriteFramesWithFile(dir_.file("absent.plist")));
    EXPECT_EQ(Sprite::create(dir_.file("broken.png")), nullptr);
    EXPECT_EQ(Sprite::create(dir_.file("absent.png")), nullptr);

    Sprite* sprite = Sprite::create(dir_.file("atlas.png"));
    ASSERT_NE(sprite, nullptr);
    EXPECT_FALSE(sprite->setTexture(dir_.file("absent.png")));
    // A failed setTexture leaves the sprite at the 64 x 32 of the image it had.
    EXPECT_EQ(sprite->getContentSize(), Size(64, 32));
}

TEST_F(SpriteTest, ImagelessSpriteTakesItsSizeFromTheTextureRect) {
    Sprite* sprite = Sprite::create();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTexture(), nullptr);
    sprite->setTextureRect(Rect(0, 0, 640, 960));
    EXPECT_EQ(sprite->getContentSize(), Size(640, 960));

    sprite->setTexture(dir_.file("atlas.png"));
    // The first texture replaces the rectangle set by hand: 640 x 960 gives way to the whole
    // image, and the content size follows.
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 64, 32));
    EXPECT_EQ(sprite->getContentSize(), Size(64, 32));
}

TEST_F(SpriteTest, ReloadedTextureShowsTheNewPixelsToEverySprite) {
    const std::string path = dir_.file("photo.png");
    ASSERT_TRUE(saveImagePng(Image(8, 8, {255, 0, 0, 255}), path));
    Sprite* a = Sprite::create(path);
    Sprite* b = Sprite::create(path);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->getTexture(), b->getTexture());

    // Differs in colour and in shape, so the reload has to take over the new dimensions as well as
    // the pixels.
    ASSERT_TRUE(saveImagePng(Image(16, 4, {0, 0, 255, 255}), path));
    // Cached: without a reload the old pixels stay.
    EXPECT_EQ(TextureCache::shared().addImage(path)->getImage().pixelAt(0, 0), Color4B(255, 0, 0, 255));
    EXPECT_TRUE(TextureCache::shared().reloadTexture(path));
    // Neither sprite was told of the reload. They see it because the pixels are replaced inside
    // the texture object that both point to.
    EXPECT_EQ(a->getTexture()->getImage().pixelAt(0, 0), Color4B(0, 0, 255, 255));
    EXPECT_EQ(b->getTexture()->getPixelsWide(), 16);

    std::ofstream(path, std::ios::trunc) << "damaged";
    // A reload that fails must leave the last good pixels in place, as sprites are still showing
    // them.
    EXPECT_FALSE(TextureCache::shared().reloadTexture(path));
    EXPECT_EQ(a->getTexture()->getImage().pixelAt(0, 0), Color4B(0, 0, 255, 255));

    // Drops the cache's entry for the path. The texture itself lives on through the sprites'
    // references, still 16 pixels wide.
    TextureCache::shared().removeTexture(path);
    EXPECT_EQ(TextureCache::shared().getTextureForKey(path), nullptr);
    EXPECT_EQ(a->getTexture()->getPixelsWide(), 16);
}

}  // namespace
