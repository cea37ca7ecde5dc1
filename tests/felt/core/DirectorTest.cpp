#include "felt/core/Director.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "felt/action/Actions.h"
#include "felt/core/Scheduler.h"
#include "felt/scene/Scene.h"

using namespace felt;

namespace {

class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::destroyInstance();
        director_ = Director::getInstance();
    }
    void TearDown() override { Director::destroyInstance(); }
    Director* director_ = nullptr;
};

class TrackedScene : public Scene {
public:
    static TrackedScene* create(std::vector<std::string>& log, std::string name) {
        auto* scene = new TrackedScene(log, std::move(name));
        scene->init();
        scene->autorelease();
        return scene;
    }
    ~TrackedScene() override { log_.push_back(name_ + ":deleted"); }
    void onExit() override {
        log_.push_back(name_ + ":exit");
        Scene::onExit();
    }
    void cleanup() override {
        log_.push_back(name_ + ":cleanup");
        Scene::cleanup();
    }

private:
    TrackedScene(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    std::vector<std::string>& log_;
    std::string name_;
};

TEST_F(DirectorTest, ReplacingTheSceneReleasesTheOldOneAfterTheFrame) {
    std::vector<std::string> log;
    TrackedScene* first = TrackedScene::create(log, "first");
    director_->runScene(first);
    director_->drawFrame(1.0f / 60);
    EXPECT_EQ(director_->getRunningScene(), first);
    EXPECT_TRUE(first->isRunning());

    Node* mover = Node::create();
    first->addChild(mover);
    mover->runAction(MoveBy::create(10, {100, 0}));

    TrackedScene* second = TrackedScene::create(log, "second");
    director_->runScene(second);
    EXPECT_EQ(director_->getRunningScene(), second);
    EXPECT_TRUE(second->isRunning());
    // Exited and cleaned up at once, but alive until the frame ends: its code may be on the stack.
    EXPECT_EQ(log, (std::vector<std::string>{"first:exit", "first:cleanup"}));
    director_->drawFrame(1.0f / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"first:exit", "first:cleanup", "first:deleted"}));
    Director::destroyInstance();  // while `log` still exists
}

TEST_F(DirectorTest, PerformFromOtherThreadsRunsInOrderBeforeTheNextFrame) {
    Scene* scene = Scene::create();
    director_->runScene(scene);
    std::vector<int> seen;
    std::size_t seenAtUpdate = 0;
    scene->schedule([&](float) { seenAtUpdate = seen.size(); }, 0, "probe");

    constexpr int kCount = 2000;
    std::thread producer([&] {
        for (int i = 0; i < kCount; ++i) director_->perform([&seen, i] { seen.push_back(i); });
    });
    producer.join();
    EXPECT_TRUE(seen.empty());  // nothing runs on the producer's thread
    director_->drawFrame(1.0f / 60);
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kCount));
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(seen[i], i);
    EXPECT_EQ(seenAtUpdate, static_cast<std::size_t>(kCount));

    // A function queued by a performed function waits for the following frame.
    director_->perform([&] { director_->perform([&] { seen.push_back(-1); }); });
    director_->drawFrame(1.0f / 60);
    EXPECT_EQ(seen.back(), kCount - 1);
    director_->drawFrame(1.0f / 60);
    EXPECT_EQ(seen.back(), -1);
}

TEST_F(DirectorTest, StoppedAnimationRunsNoUpdatesButStillRunsQueuedFunctions) {
    Scene* scene = Scene::create();
    director_->runScene(scene);
    int ticks = 0;
    bool performed = false;
    scene->schedule([&](float) { ++ticks; }, 0, "tick");
    director_->stopAnimation();
    director_->perform([&] { performed = true; });
    director_->drawFrame(1.0f / 60);
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(performed);
    director_->startAnimation();
    director_->drawFrame(1.0f / 60);
    EXPECT_EQ(ticks, 1);
}

TEST_F(DirectorTest, DesignResolutionStretchesOnBothAxes) {
    director_->setDesignResolution(640, 960);
    EXPECT_EQ(director_->getWinSize(), Size(640, 960));
    EXPECT_EQ(director_->getVisibleSize(), Size(640, 960));
    EXPECT_EQ(director_->getVisibleOrigin(), Vec2(0, 0));
    // Without a view the projection maps the design area onto itself, y flipped.
    EXPECT_EQ(director_->getProjection().apply({0, 0}), Vec2(0, 960));
    EXPECT_EQ(director_->convertToDesign({640, 0}), Vec2(640, 960));
}

}  // namespace
