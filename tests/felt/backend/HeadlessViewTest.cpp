/*
 * Draws small scenes through a view that needs no window and checks the pixels and touch events
 * that come out. A test installs a view on the shared director, runs a scene, steps frames and
 * then reads the picture back, either from memory or through a saved PNG. Touch input goes in
 * through the view and is observed by a listener bound to the running scene. The director is a
 * singleton shared by the tests, so the fixture destroys it around each one.
 */
#include "felt/backend/HeadlessView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "felt/backend/ImageFile.h"
#include "felt/core/Director.h"
#include "felt/event/EventDispatcher.h"
#include "felt/event/EventListener.h"
#include "felt/event/Touch.h"
#include "felt/io/TempDir.h"
#include "felt/render/Texture.h"
#include "felt/scene/ColorLayer.h"
#include "felt/scene/Scene.h"
#include "felt/scene/Sprite.h"

using namespace felt;

namespace {

// Two steps up from tests/felt/backend is tests/felt, so the golden image lives in
// tests/felt/data. Moving this source file to another depth changes the result.
const std::string kDataDir = std::filesystem::path(__FILE__).parent_path().parent_path().string() + "/data";

class HeadlessViewTest : public ::testing::Test {
protected:
    // Also clears a director left behind by other tests in the same process, so design resolution
    // and listeners do not carry over.
    void SetUp() override { Director::destroyInstance(); }
    void TearDown() override { Director::destroyInstance(); }

    // The director takes over the view, so the returned pointer only borrows it: use it within the
    // test, before TearDown destroys the director.
    HeadlessView* install(int width, int height) {
        auto view = std::make_unique<HeadlessView>(width, height);
        HeadlessView* raw = view.get();
        Director::getInstance()->setView(std::move(view));
        return raw;
    }
};

// Four quadrants of a 4 x 4 texture: red, green / blue, white.
Texture* quadrantTexture() {
    Image image(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y,
                           y < 2 ? (x < 2 ? Color4B(255, 0, 0, 255) : Color4B(0, 255, 0, 255))
                                 : (x < 2 ? Color4B(0, 0, 255, 255) : Color4B(255, 255, 255, 255)));
    return Texture::createWithImage(std::move(image));
}

// A small scene that uses every drawing feature: colour layer, textured sprite (tint, opacity,
// rotation, flip squash), image-less sprite, z-order and cascaded opacity.
Scene* goldenScene() {
    Scene* scene = Scene::create();
    scene->addChild(ColorLayer::create({40, 80, 40, 255}));

    // Centred on (24, 96), it covers x 8 to 40 and y 80 to 112. Points count up from the bottom
    // and pixel rows down from the top, so in the 120-high frame it fills rows 8 to 40.
    Sprite* plain = Sprite::createWithTexture(quadrantTexture());
    plain->setScale(8);  // 32 x 32 points
    plain->setPosition(24, 96);
    scene->addChild(plain);

    Sprite* tinted = Sprite::createWithTexture(quadrantTexture());
    tinted->setScale(8);
    tinted->setColor({255, 128, 0});
    tinted->setRotation(90);  // clockwise: red moves to the top right
    tinted->setPosition(60, 96);
    scene->addChild(tinted);

    Node* fading = Node::create();
    fading->setOpacity(128);
    // Z-order 2 puts this above the squashed sprite at 1, although that one is added later. The
    // half opacity is set here and not on the child, so the child shows it only if opacity
    // cascades.
    scene->addChild(fading, 2);
    Sprite* solid = Sprite::create();
    solid->setTextureRect({0, 0, 40, 20});
    solid->setColor({255, 255, 0});
    solid->setPosition(40, 40);
    fading->addChild(solid);

    Sprite* squashed = Sprite::createWithTexture(quadrantTexture());
    squashed->setScale(6);
    // cos 60° is 0.5, so the 24-point width shrinks to 12.
    squashed->setFlipAngle(60);  // half as wide
    squashed->setPosition(40, 16);
    scene->addChild(squashed, 1);
    return scene;
}

// Returns the largest difference in a single channel, alpha included. Images of different size
// give 256, one more than two bytes can differ, so no tolerance up to 255 accepts them.
int maxChannelDifference(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) return 256;
    int worst = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        worst = std::max(worst, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
    return worst;
}

TEST_F(HeadlessViewTest, SceneMatchesTheGoldenImage) {
    Director* director = Director::getInstance();
    // The same size as the view, so one point is one pixel.
    director->setDesignResolution(80, 120);
    HeadlessView* view = install(80, 120);
    director->runScene(goldenScene());
    view->stepFrames(1);
    Image image = view->capture();
    const std::string golden = kDataDir + "/headless_scene.png";
    // Setting this variable, to whatever value, rewrites the golden file first. The comparison
    // below then reads back what was just saved, which leaves the spot checks as the independent
    // test of the drawing.
    if (std::getenv("FELT_UPDATE_GOLDEN")) {
        ASSERT_TRUE(saveImagePng(image, golden));
    }
    std::optional<Image> expected = loadImageFile(golden);
    ASSERT_TRUE(expected) << golden;
    // Software rasterisers may round edges differently by a shade.
    EXPECT_LE(maxChannelDifference(image, *expected), 8);

    // Spot checks that say what the golden image shows (pixel rows from the top).
    EXPECT_EQ(image.pixelAt(12, 16), Color4B(255, 0, 0, 255));  // plain sprite's red top left
    EXPECT_EQ(image.pixelAt(1, 1), Color4B(40, 80, 40, 255));   // the layer
}

TEST_F(HeadlessViewTest, ScreenshotIsThe640By960Frame) {
    Director* director = Director::getInstance();
    HeadlessView* view = install(HeadlessView::kWidth, HeadlessView::kHeight);
    Scene* scene = Scene::create();
    scene->addChild(ColorLayer::create({0, 0, 128, 255}));
    Sprite* bar = Sprite::create();
    bar->setTextureRect({0, 0, 640, 70});
    bar->setAnchorPoint({0, 0});
    // With the anchor at the bottom left, the bar spans y 890 to 960, the top 70 pixel rows. Row
    // 30 therefore hits it and row 500 shows the layer.
    bar->setPosition(0, 890);
    scene->addChild(bar);
    director->runScene(scene);
    view->stepFrames(3);

    felt::testing::TempDir dir;
    ASSERT_TRUE(view->saveScreenshot(dir.file("shot.png")));
    std::optional<Image> shot = loadImageFile(dir.file("shot.png"));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width, 640);
    EXPECT_EQ(shot->height, 960);
    EXPECT_EQ(shot->pixelAt(320, 30), Color4B(255, 255, 255, 255));  // the bar at the top
    EXPECT_EQ(shot->pixelAt(320, 500), Color4B(0, 0, 128, 255));
    // The parent folders do not exist, and the save must report failure.
    EXPECT_FALSE(view->saveScreenshot(dir.file("missing/dir/shot.png")));
}

TEST_F(HeadlessViewTest, InjectedTouchesArriveInDesignPoints) {
    Director* director = Director::getInstance();
    HeadlessView* view = install(HeadlessView::kWidth, HeadlessView::kHeight);
    Scene* scene = Scene::create();
    director->runScene(scene);
    std::vector<Vec2> began, ended;
    auto* listener = TouchListener::create();
    listener->onTouchBegan = [&](Touch* touch, Event*) {
        began.push_back(touch->getLocation());
        return true;
    };
    listener->onTouchEnded = [&](Touch* touch, Event*) { ended.push_back(touch->getLocation()); };
    director->getEventDispatcher()->addListener(listener, scene);
    view->touchBegan(0, {100, 200});
    view->touchMoved(0, {110, 220});
    view->touchEnded(0, {120, 240});
    view->touchEnded(0, {0, 0});  // no such finger any more: ignored
    // Compared before the second finger goes down, since the listener is still attached and would
    // add to the list.
    EXPECT_EQ(began, (std::vector<Vec2>{{100, 200}}));
    EXPECT_EQ(ended, (std::vector<Vec2>{{120, 240}}));

    // Going to the background cancels fingers that are down and calls the hook once.
    int background = 0;
    view->onEnterBackground = [&] { ++background; };
    view->touchBegan(1, {5, 5});
    view->setInBackground(true);
    view->setInBackground(true);
    EXPECT_EQ(background, 1);
}

}  // namespace
