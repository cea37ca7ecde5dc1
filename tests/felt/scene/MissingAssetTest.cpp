// Files the game loads from its assets that are missing or damaged: every factory the game does not
// check for nothing hands back something that works (a placeholder, a label without glyphs), and
// each file is reported once on stderr.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include "felt/backend/HeadlessView.h"
#include "felt/backend/ImageFile.h"
#include "felt/core/Director.h"
#include "felt/io/FileService.h"
#include "felt/io/TempDir.h"
#include "felt/render/Texture.h"
#include "felt/render/TextureCache.h"
#include "felt/scene/Label.h"
#include "felt/scene/ParticleSystem.h"
#include "felt/scene/Scene.h"
#include "felt/scene/Sprite.h"
#include "felt/scene/SpriteFrameCache.h"
#include "felt/ui/Button.h"
#include "support/ForgedImages.h"

using namespace felt;

namespace {

// Side of the square placeholder. The tests compare it both with content sizes in points and with
// counts of drawn pixels, which works because the headless view here shows one pixel per design
// point.
constexpr float kSide = TextureCache::kPlaceholderSide;

// Searches again from one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa". The tests use it to prove that a failure was reported exactly once, which a
// plain find could not tell.
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Gives each test a new director with a headless view and an empty running scene, plus a directory
// for the damaged files it writes. The helpers return the path of the file they made, ready to be
// handed to a factory.
class MissingAssetTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::destroyInstance();
        auto view = std::make_unique<HeadlessView>();
        // The raw pointer has to be taken before the move, which leaves `view` empty. The director
        // owns the view from then on, so view_ is good until the director is destroyed.
        view_ = view.get();
        Director::getInstance()->setView(std::move(view));
        scene_ = Scene::create();
        Director::getInstance()->runScene(scene_);
    }
    void TearDown() override {
        // No test here runs a frame, so the pool is drained by hand. It goes first, so that the
        // nodes let go of their textures and frames while the caches and the director still exist.
        // The caches are shared by the whole process, and what stayed in them would reach the next
        // test.
        AutoreleasePool::shared().drain();
        SpriteFrameCache::shared().removeAllSpriteFrames();
        TextureCache::shared().removeAllTextures();
        Director::destroyInstance();
    }

    // `size` bytes of noise, the same every run.
    std::string randomFile(const std::string& name, std::size_t size) {
        // The standard fixes the numbers mt19937 gives for a seed, so the noise is the same on
        // each platform as well as in each run. One draw gives one byte, its low eight bits.
        std::mt19937 rng(7);
        std::string bytes(size, '\0');
        for (char& c : bytes) c = static_cast<char>(rng());
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete before its path is returned.
        std::ofstream(dir_.file(name), std::ios::binary) << bytes;
        return dir_.file(name);
    }
    // Half of a valid PNG still begins with the PNG signature, so the loader recognises the format
    // and has to fail later, with "the file is cut short" and not with "not a PNG or JPEG image".
    std::string truncatedPng(const std::string& name) {
        const std::string whole = dir_.file("whole.png");
        EXPECT_TRUE(saveImagePng(Image(40, 40, {10, 200, 10, 255}), whole));
        const std::string bytes = FileService::readBytes(whole, 1 << 20).value_or("");
        std::ofstream(dir_.file(name), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
        return dir_.file(name);
    }
    // A small PNG whose header declares 8001 x 8000 pixels, just over the bound of every image.
    std::string imageBomb(const std::string& name) {
        // 8001 x 8000 is 64008000 pixels, 8000 more than the limit of 64000000. The pixel data
        // remains that of a 40 x 40 image, so the file is tiny and the refusal has to come from
        // the declared size.
        const std::string whole = dir_.file("whole.png");
        EXPECT_TRUE(saveImagePng(Image(40, 40, {10, 200, 10, 255}), whole));
        const std::string bytes = FileService::readBytes(whole, 1 << 20).value_or("");
        std::ofstream(dir_.file(name), std::ios::binary) << testsupport::withDeclaredSize(bytes, 8001, 8000);
        return dir_.file(name);
    }
    // The pixels of the scene drawn now inside `box` (design points) that are not the clear colour.
    int drawnPixels(const Rect& box) {
        // Design y runs up from the bottom and image rows run down from the top, so a box from y
        // 460 to 500 is read as rows 460 to 499, counted from 960 - 500. The top left pixel serves
        // as the clear colour, so a test must leave that corner empty.
        const Image image = view_->capture();
        const Color4B clear = image.pixelAt(0, 0);
        int drawn = 0;
        for (int y = int(960 - box.getMaxY()); y < int(960 - box.getMinY()); ++y)
            for (int x = int(box.getMinX()); x < int(box.getMaxX()); ++x)
                drawn += !(image.pixelAt(x, y) == clear);
        return drawn;
    }

    // Belongs to the fixture, so the files last for the whole test, including the clean-up in
    // TearDown.
    felt::testing::TempDir dir_;
    // Borrowed from the director, not owned; used to capture what the scene draws.
    HeadlessView* view_ = nullptr;
    Scene* scene_ = nullptr;
};

// Each path is asked for five times in a round: by Sprite::create, by addImage, by
// createOrPlaceholder and twice by the button. One report for all of them means that the failure
// is remembered per path across the different factories.
TEST_F(MissingAssetTest, AnImageThatCannotBeLoadedShowsThePlaceholderWhereNothingChecksForIt) {
    const struct {
        const char* what;
        std::string path;
        const char* reason;
    } cases[] = {
        {"missing file", dir_.file("absent.png"), "no such file"},
        {"random bytes", randomFile("random.png", 3000), "not a PNG or JPEG image"},
        {"truncated PNG", truncatedPng("truncated.png"), "the file is cut short"},
        {"image bomb", imageBomb("bomb.png"), "8001 x 8000 pixels, more than 64000000"},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        // The game checks these for nothing and falls back on its own.
        EXPECT_EQ(Sprite::create(c.path), nullptr) << c.what;
        EXPECT_EQ(TextureCache::shared().addImage(c.path), nullptr) << c.what;

        Sprite* sprite = Sprite::createOrPlaceholder(c.path);
        ASSERT_NE(sprite, nullptr) << c.what;
        // Compares pointers: the sprite has to show the cache's one shared placeholder, not a copy
        // that looks the same.
        EXPECT_EQ(sprite->getTexture(), TextureCache::shared().placeholder()) << c.what;
        EXPECT_EQ(sprite->getContentSize(), Size(kSide, kSide)) << c.what;
        // A button is its normal image: it stays visible and pressable, and tells that the image is
        // not its own.
        ui::Button* button = ui::Button::create(c.path, c.path);
        ASSERT_NE(button, nullptr) << c.what;
        EXPECT_EQ(button->getShownImage(), 1) << c.what;
        EXPECT_FALSE(button->hasNormalImage()) << c.what;
        EXPECT_FALSE(button->hasPressedImage()) << c.what;
        EXPECT_EQ(button->getContentSize(), Size(kSide, kSide)) << c.what;
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(occurrences(log, "felt: cannot load " + c.path), 1u) << c.what << ": " << log;
        // The reason has to follow the path directly and end the line, so a right path with a
        // wrong reason fails here even though the count above is one.
        EXPECT_NE(log.find(c.path + ": " + c.reason + "\n"), std::string::npos) << c.what << ": " << log;

        // The middle of the 640 x 960 design, so the whole box lies inside the captured image.
        sprite->setPosition(320, 480);
        scene_->addChild(sprite);
        // Equality asks that each pixel of the square differs from the clear colour: a placeholder
        // with a hole in it, or one drawn too small, gives a lower count.
        EXPECT_EQ(drawnPixels(sprite->getBoundingBox()), int(kSide * kSide)) << c.what;
        // The next round draws at the same place, so this sprite must be gone or its pixels would
        // be counted again.
        sprite->removeFromParent();
    }
}

TEST_F(MissingAssetTest, AnAtlasWithoutItsTextureKeepsItsFramesAndTheirSizes) {
    std::ofstream(dir_.file("cards.plist")) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
 <key>frames</key><dict>
  <key>ace</key><dict><key>x</key><integer>0</integer><key>y</key><integer>0</integer>
                     <key>w</key><integer>30</integer><key>h</key><integer>40</integer></dict>
  <key>two</key><dict><key>x</key><integer>30</integer><key>y</key><integer>0</integer>
                     <key>w</key><integer>30</integer><key>h</key><integer>40</integer></dict>
  <key>huge</key><dict><key>x</key><integer>2147483600</integer><key>y</key><integer>0</integer>
                     <key>w</key><integer>100</integer><key>h</key><integer>40</integer></dict>
 </dict>
 <key>metadata</key><dict><key>texture</key><string>cards.png</string>
   <key>width</key><integer>60</integer><key>height</key><integer>40</integer></dict>
</dict></plist>)";
    SpriteFrameCache& frames = SpriteFrameCache::shared();
    ::testing::internal::CaptureStderr();
    // False tells that the texture is missing, not that nothing was added: the frames are looked
    // up below and found. The second call repeats the failure and must stay silent.
    EXPECT_FALSE(frames.addSpriteFramesWithFile(dir_.file("cards.plist"))) << "the texture was not read";
    EXPECT_FALSE(frames.addSpriteFramesWithFile(dir_.file("cards.plist")));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(occurrences(log, "felt: cannot load " + dir_.file("cards.png")), 1u) << log;

    // 2147483600 + 100 is 2147483700, more than the largest 32-bit int, 2147483647. A bounds check
    // that adds in int would overflow and might let this frame through.
    EXPECT_EQ(frames.getSpriteFrame("huge"), nullptr) << "beyond the atlas's size";
    Sprite* ace = Sprite::createWithSpriteFrameName("ace");
    Sprite* two = Sprite::createWithSpriteFrameName("two");
    ASSERT_TRUE(ace && two);
    EXPECT_EQ(ace->getContentSize(), Size(30, 40));
    EXPECT_EQ(two->getTextureRect(), Rect(30, 0, 30, 40));
    ASSERT_EQ(ace->getTexture(), two->getTexture());
    EXPECT_EQ(ace->getTexture()->getContentSize(), Size(60, 40));
    // Each frame is outlined, so side by side they still read as two cards.
    const Image& pixels = ace->getTexture()->getImage();
    // Column 29 is the last of "ace" and column 30 the first of "two". Both carry the outline's
    // colour, the same as the corner at (0, 0), and the alpha check makes sure that it is opaque.
    EXPECT_EQ(pixels.pixelAt(29, 20), pixels.pixelAt(30, 20));
    EXPECT_EQ(pixels.pixelAt(29, 20), pixels.pixelAt(0, 0));
    EXPECT_EQ(pixels.pixelAt(29, 20).a, 255);

    ace->setPosition(320, 480);
    scene_->addChild(ace);
    // The box is 30 x 40 points around the centre, columns 305 to 334 and rows 460 to 499, and all
    // 1200 pixels must be drawn.
    EXPECT_EQ(drawnPixels(ace->getBoundingBox()), 30 * 40);
}

TEST_F(MissingAssetTest, AnUnknownFrameNameShowsThePlaceholder) {
    ::testing::internal::CaptureStderr();
    Sprite* first = Sprite::createWithSpriteFrameName("never-loaded.png");
    Sprite* second = Sprite::createWithSpriteFrameName("never-loaded-either.png");
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->getTexture(), TextureCache::shared().placeholder());
    EXPECT_EQ(first->getContentSize(), Size(kSide, kSide));
    // At most one report for two different names, so the message is not tied to the name. No
    // report at all passes too.
    EXPECT_LE(occurrences(log, "felt: cannot load sprite frames"), 1u) << "not once per name: " << log;
}

// Two labels per font, one free and one in a fixed box, so the single report also covers a second
// label that asks for the same font.
TEST_F(MissingAssetTest, ALabelWhoseFontCannotBeOpenedDrawsNothingAndKeepsItsRoom) {
    const struct {
        const char* what;
        std::string font;
    } cases[] = {
        {"missing font", dir_.file("absent.otf")},
        {"random bytes", randomFile("random.otf", 5000)},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        Label* label = Label::createWithTTF("Time\n00:00", c.font, 24);
        Label* boxed = Label::createWithTTF("Close", c.font, 24, {120, 50}, TextHAlignment::CENTER);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(occurrences(log, "felt: cannot load " + c.font), 1u) << c.what << ": " << log;
        ASSERT_TRUE(label && boxed) << c.what;
        EXPECT_EQ(label->getString(), "Time\n00:00");
        EXPECT_EQ(label->getStringNumLines(), 2) << c.what;
        // Without glyphs the width is 0, but the height still counts lines: 2 lines x 24 points =
        // 48. The boxed label keeps the 120 x 50 it was given.
        EXPECT_EQ(label->getContentSize(), Size(0, 48)) << c.what;
        EXPECT_EQ(boxed->getContentSize(), Size(120, 50)) << c.what;
        EXPECT_FALSE(label->setFontSize(30)) << c.what;

        // Changing the text and colour must also work on a label that has no font, before the
        // whole window is checked for a stray pixel.
        label->setString("Time\n00:01");
        label->setTextColor({255, 0, 0, 255});
        boxed->setPosition(320, 480);
        scene_->addChild(label);
        scene_->addChild(boxed);
        EXPECT_EQ(drawnPixels(Rect(0, 0, 640, 960)), 0) << c.what;
        label->removeFromParent();
        boxed->removeFromParent();
    }
}

TEST_F(MissingAssetTest, ABadParticleDefinitionGivesNoSystemAndIsReportedOnce) {
    // The game checks for no system and leaves the effect out.
    const std::string path = randomFile("sparks.plist", 800);
    ::testing::internal::CaptureStderr();
    // Asked for twice on purpose: the second failure gives nothing again but must not be reported
    // again.
    EXPECT_EQ(ParticleSystem::create(path), nullptr);
    EXPECT_EQ(ParticleSystem::create(path), nullptr);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(occurrences(log, "felt: cannot load " + path), 1u) << log;
}

}  // namespace
