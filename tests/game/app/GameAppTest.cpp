/*
 * Calls the application's launch, background and foreground hooks directly and checks what they
 * leave in the director and on the disk. No main loop runs here: where a test needs game time it
 * draws the frames itself. The director and the application outlive a single test body, so the
 * fixture destroys them and picks the headless backend before a launch needs a view.
 */
#include "app/GameApp.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "felt/backend/View.h"
#include "felt/core/Director.h"
#include "felt/io/FileService.h"
#include "felt/scene/Layer.h"
#include "felt/scene/Scene.h"
#include "game/store/WritableDir.h"
#include "scene/MainScene.h"

namespace {

// Binary mode keeps the bytes as they are on the disk. A file that cannot be opened gives an empty
// string, not an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class GameAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        felt::Director::destroyInstance();
        felt::View::setDefaultBackend(felt::ViewBackend::HEADLESS);
    }
    void TearDown() override {
        destroyGameApp();
        felt::Director::destroyInstance();
    }
    // A member of the fixture, so each test gets its own, and it is destroyed only after TearDown
    // has taken down the application and the director.
    WritableDir dir;
};

TEST_F(GameAppTest, LaunchRunsTheGameSceneWithTheGameLayerUnderTagOne) {
    GameApp* app = startGameApp();
    ASSERT_TRUE(app->onLaunch());
    felt::Director* director = felt::Director::getInstance();
    EXPECT_NE(director->getView(), nullptr);
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 0.016666668f);
    EXPECT_EQ(director->getWinSize(), felt::Size(640, 960));
    ASSERT_NE(director->getRunningScene(), nullptr);
    EXPECT_NE(director->getRunningScene()->getPhysicsWorld(), nullptr);
    EXPECT_NE(MainScene::running(), nullptr);

    const auto attributes = app->contextAttributes();
    EXPECT_EQ(attributes.depth, 24);
    EXPECT_EQ(attributes.stencil, 8);
    EXPECT_EQ(attributes.samples, 0);
}

TEST_F(GameAppTest, TheBackgroundSavesTheGameAndStopsTheLoop) {
    GameApp* app = startGameApp();
    ASSERT_TRUE(app->onLaunch());
    felt::Director* director = felt::Director::getInstance();
    // 60 frames of 1/60 s give the scene one second of game time before the first save.
    for (int i = 0; i < 60; ++i) director->drawFrame(1.0f / 60);

    app->onEnterBackground();
    EXPECT_FALSE(director->isAnimating());
    // Has to stop the test when the file is missing: two missing files would both read as empty
    // and pass the comparison below.
    ASSERT_TRUE(felt::FileService::shared().isFileExist(MainScene::savedGamePath()));
    const std::string first = readFile(MainScene::savedGamePath());
    app->onEnterBackground();  // twice in a row: the same file again
    EXPECT_EQ(readFile(MainScene::savedGamePath()), first);

    app->onEnterForeground();
    EXPECT_TRUE(director->isAnimating());
}

TEST_F(GameAppTest, NothingIsSavedWhenAnotherSceneRuns) {
    GameApp* app = startGameApp();
    ASSERT_TRUE(app->onLaunch());
    felt::Scene* other = felt::Scene::create();
    // A lookup by tag alone would take this plain layer for the game, so the save must depend on
    // more than the tag.
    other->addChild(felt::Layer::create(), 0, 1);  // tag 1, but not the game
    felt::Director::getInstance()->runScene(other);
    felt::Director::getInstance()->drawFrame(1.0f / 60);
    app->onEnterBackground();
    EXPECT_FALSE(felt::FileService::shared().isFileExist(MainScene::savedGamePath()));
}

// The second start replaces the first application, so the pointer from the first start is not used
// after it. Only the address of the view is carried over, to show that the second launch reuses
// the view.
TEST_F(GameAppTest, ARepeatedStartUpReplacesTheApplicationAndKeepsTheView) {
    GameApp* first = startGameApp();
    ASSERT_TRUE(first->onLaunch());
    felt::View* view = felt::Director::getInstance()->getView();
    GameApp* second = startGameApp();
    EXPECT_EQ(currentGameApp(), second);
    EXPECT_EQ(felt::Application::getInstance(), second);
    ASSERT_TRUE(second->onLaunch());
    EXPECT_EQ(felt::Director::getInstance()->getView(), view);
}

}  // namespace
