#include "felt/scene/RenderTexture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "felt/backend/HeadlessView.h"
#include "felt/backend/ImageFile.h"
#include "felt/core/Director.h"
#include "felt/io/FileService.h"
#include "felt/io/TempDir.h"
#include "felt/render/Texture.h"
#include "felt/scene/Scene.h"
#include "felt/scene/Sprite.h"

using namespace felt;

namespace {

class RenderTextureTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        Director::destroyInstance();
        // With and without a view: without one the texture draws through its own device.
        if (GetParam()) Director::getInstance()->setView(std::make_unique<HeadlessView>());
    }
    void TearDown() override { Director::destroyInstance(); }
};

// A tree in the texture's own coordinates: a red square in the lower left quarter and a half
// transparent blue one in the upper right.
Node* quarterTree() {
    Node* root = Node::create();
    Sprite* red = Sprite::create();
    red->setTextureRect({0, 0, 16, 16});
    red->setColor({255, 0, 0});
    red->setAnchorPoint({0, 0});
    root->addChild(red);
    Sprite* blue = Sprite::create();
    blue->setTextureRect({0, 0, 16, 16});
    blue->setColor({0, 0, 255});
    blue->setOpacity(128);
    blue->setAnchorPoint({0, 0});
    blue->setPosition(16, 16);
    root->addChild(blue);
    return root;
}

TEST_P(RenderTextureTest, DrawsATreeInItsOwnCoordinatesWithAlpha) {
    RenderTexture* target = RenderTexture::create(32, 32);
    ASSERT_NE(target, nullptr);
    target->beginWithClear({0, 0, 0, 0});
    target->visit(quarterTree());
    target->end();
    const Image& image = target->getImage();
    ASSERT_EQ(image.width, 32);
    // Rows of the image run from the top: the lower left quarter is rows 16..31.
    EXPECT_EQ(image.pixelAt(0, 31), Color4B(255, 0, 0, 255));
    EXPECT_EQ(image.pixelAt(15, 16), Color4B(255, 0, 0, 255));
    EXPECT_EQ(image.pixelAt(16, 16), Color4B(0, 0, 0, 0));
    EXPECT_EQ(image.pixelAt(0, 0), Color4B(0, 0, 0, 0));
    const Color4B blue = image.pixelAt(20, 4);
    EXPECT_EQ(blue.b, 255);
    EXPECT_NEAR(blue.a, 128, 1);

    // Drawing again keeps what is there.
    Sprite* green = Sprite::create();
    green->setTextureRect({0, 0, 4, 4});
    green->setColor({0, 255, 0});
    green->setAnchorPoint({0, 0});
    green->setPosition(28, 0);
    target->begin();
    target->visit(green);
    target->end();
    EXPECT_EQ(target->getImage().pixelAt(0, 31), Color4B(255, 0, 0, 255));
    EXPECT_EQ(target->getImage().pixelAt(30, 30), Color4B(0, 255, 0, 255));
}

TEST_P(RenderTextureTest, SavesAPngAndReportsOnTheGameThread) {
    felt::testing::TempDir dir;
    FileService::shared().setWritablePath(dir.path());
    RefPtr<RenderTexture> target = RenderTexture::create(32, 32);  // outlives the frames below
    ASSERT_NE(target, nullptr);
    target->beginWithClear({0, 0, 0, 0});
    target->visit(quarterTree());
    target->end();

    struct Result {
        bool called = false, ok = false;
        std::string path;
        std::thread::id thread;
    };
    Result saved, failed;
    auto recorder = [](Result& r) {
        return [&r](bool ok, const std::string& path) { r = {true, ok, path, std::this_thread::get_id()}; };
    };
    ASSERT_TRUE(target->saveToFile("made.png", recorder(saved)));
    ASSERT_TRUE(target->saveToFile(dir.file("no/such/dir/x.png"), recorder(failed)));
    EXPECT_FALSE(target->saveToFile("", recorder(failed)));
    for (int i = 0; i < 500 && !(saved.called && failed.called); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Director::getInstance()->drawFrame(1.0f / 60);
    }
    ASSERT_TRUE(saved.called && failed.called);
    EXPECT_TRUE(saved.ok);
    EXPECT_EQ(saved.path, dir.file("made.png"));
    EXPECT_EQ(saved.thread, std::this_thread::get_id());
    EXPECT_FALSE(failed.ok);

    std::optional<Image> png = loadImageFile(saved.path);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->pixels, target->getImage().pixels);
}

// The application's end waits for the saves, then lets the director go: by then each save thread
// must be done with the director, its answer already queued for the next frame.
TEST_P(RenderTextureTest, AWaitedSaveIsDoneWithTheDirectorAndItsAnswerIsQueued) {
    felt::testing::TempDir dir;
    FileService::shared().setWritablePath(dir.path());
    Director* director = Director::getInstance();  // the director the answers are posted to
    RefPtr<RenderTexture> target = RenderTexture::create(8, 8);
    ASSERT_NE(target, nullptr);
    for (int round = 0; round < 20; ++round) {
        auto answers = std::make_shared<int>(0);  // an answer that comes too late finds it still there
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(
                target->saveToFile("s" + std::to_string(i) + ".png", [answers](bool ok, const std::string&) {
                    EXPECT_TRUE(ok);
                    ++*answers;
                }));
        RenderTexture::waitForSaves();
        EXPECT_FALSE(RenderTexture::isSaving());
        director->drawFrame(1.0f / 60);
        ASSERT_EQ(*answers, 3) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutView, RenderTextureTest, ::testing::Bool());

TEST(RenderTextureSizes, RefusesUnusableSizes) {
    for (auto [w, h] : {std::pair{0, 10}, {10, -1}, {9000, 10}})
        EXPECT_EQ(RenderTexture::create(w, h), nullptr);
    Director::destroyInstance();
}

}  // namespace
