#include "felt/core/Director.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

#include "felt/action/Actions.h"
#include "felt/backend/HeadlessView.h"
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

// How long a loop that sleeps may wait before the next frame: at once while something moves or is
// queued, until the earliest resting update or timer, for ever when nothing is pending.
TEST_F(DirectorTest, TheNextFrameIsDueAtOnceAtTheEarliestRestOrNever) {
    class Clock : public Node {
    public:
        static Clock* create() {
            auto* node = new Clock;
            node->init();
            node->autorelease();
            return node;
        }
        void update(float dt) override {
            seen += dt;
            if (rest >= 0) Director::getInstance()->getScheduler()->setUpdateRest(this, rest);
        }
        float rest = -1;  // negative: needs every frame
        float seen = 0;
    };
    const double never = std::numeric_limits<double>::infinity();
    Scene* scene = Scene::create();
    director_->runScene(scene);
    director_->drawFrame(1.0f / 60);
    EXPECT_EQ(director_->secondsUntilNextFrame(), never);

    // A timer waits its time, counted from the last frame; a timer of a node off the scene waits
    // for nothing.
    scene->scheduleOnce([](float) {}, 2.0f, "later");
    Node* away = Node::create();
    away->schedule([](float) {}, 0, "off");
    EXPECT_DOUBLE_EQ(director_->secondsUntilNextFrame(), 2.0);
    director_->drawFrame(0.5f);
    EXPECT_DOUBLE_EQ(director_->secondsUntilNextFrame(), 1.5);

    // An update runs every frame until it says it can rest, and then its rest counts.
    Clock* clock = Clock::create();
    scene->addChild(clock);
    clock->scheduleUpdate();
    EXPECT_EQ(director_->secondsUntilNextFrame(), 0);
    clock->rest = 0.25f;
    director_->drawFrame(0.1f);
    EXPECT_DOUBLE_EQ(director_->secondsUntilNextFrame(), 0.25);
    clock->rest = 3;
    director_->drawFrame(0.1f);
    EXPECT_NEAR(director_->secondsUntilNextFrame(), 1.3, 1e-6);  // the timer is earlier now
    clock->rest = -1;
    director_->drawFrame(0.1f);
    EXPECT_EQ(director_->secondsUntilNextFrame(), 0);
    clock->rest = 3;
    director_->drawFrame(0.1f);

    // Something running or queued makes the next frame due at once.
    director_->perform([] {});
    EXPECT_EQ(director_->secondsUntilNextFrame(), 0);
    director_->drawFrame(0.01f);
    auto* move = MoveBy::create(1.0f, {10, 0});
    clock->runAction(move);
    EXPECT_EQ(director_->secondsUntilNextFrame(), 0);
    clock->stopAllActions();
    director_->drawFrame(0.01f);
    EXPECT_GT(director_->secondsUntilNextFrame(), 1.0);
    EXPECT_NEAR(clock->seen, 0.42f, 1e-5);
}

}  // namespace

namespace {

struct FitCase {
    const char* name;
    int width, height;   // the view's pixels
    Rect viewport;       // where the design area lands (pixels, y down)
    Rect view;           // the whole view in design points (y up)
};

}  // namespace

TEST_F(DirectorTest, ShowAllCentresTheDesignAreaAtOneScale) {
    const FitCase cases[] = {
        {"wide: margins left and right", 1600, 900, {500, 0, 600, 900}, {-533.3333f, 0, 1706.6666f, 960}},
        {"square: the corner on whole pixels", 1000, 1000, {167, 0, 666.6667f, 1000}, {-160.32f, 0, 960, 960}},
        {"tall: margins above and below", 640, 1200, {0, 120, 640, 960}, {0, -120, 640, 1200}},
        {"the design's own aspect: no margins", 720, 1080, {0, 0, 720, 1080}, {0, 0, 640, 960}},
    };
    Director::setDefaultResolutionPolicy(ResolutionPolicy::SHOW_ALL);
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Director::destroyInstance();
        director_ = Director::getInstance();
        EXPECT_EQ(director_->getResolutionPolicy(), ResolutionPolicy::SHOW_ALL);
        director_->setView(std::make_unique<HeadlessView>(c.width, c.height));
        director_->setDesignResolution(640, 960);
        const Rect viewport = director_->getViewport();
        EXPECT_NEAR(viewport.origin.x, c.viewport.origin.x, 1e-3);
        EXPECT_NEAR(viewport.origin.y, c.viewport.origin.y, 1e-3);
        EXPECT_NEAR(viewport.size.width, c.viewport.size.width, 1e-3);
        EXPECT_NEAR(viewport.size.height, c.viewport.size.height, 1e-3);
        EXPECT_NEAR(director_->getViewportScale(), c.viewport.size.width / 640, 1e-5);
        const Rect view = director_->getViewRect();
        EXPECT_NEAR(view.origin.x, c.view.origin.x, 0.01);
        EXPECT_NEAR(view.origin.y, c.view.origin.y, 0.01);
        EXPECT_NEAR(view.size.width, c.view.size.width, 0.01);
        EXPECT_NEAR(view.size.height, c.view.size.height, 0.01);
        // One scale for both axes: a card keeps its shape.
        const Transform2D projection = director_->getProjection();
        const Vec2 low = projection.apply({0, 0}), high = projection.apply({90, 128});
        EXPECT_NEAR((high.x - low.x) / (low.y - high.y), 90.0 / 128, 1e-5);
        // The design area's corners land on the viewport's, and a pixel maps back to its point.
        EXPECT_NEAR(low.x, viewport.origin.x, 1e-3);
        EXPECT_NEAR(low.y, viewport.getMaxY(), 1e-3);
        const Vec2 corner = director_->convertToDesign({0, 0});  // the view's top left: in a margin
        EXPECT_NEAR(corner.x, view.getMinX(), 0.01);
        EXPECT_NEAR(corner.y, view.getMaxY(), 0.01);
    }
    Director::setDefaultResolutionPolicy(ResolutionPolicy::EXACT_FIT);
}

TEST_F(DirectorTest, ExactFitStretchesAnyViewOverTheDesignArea) {
    director_->setView(std::make_unique<HeadlessView>(1600, 900));
    director_->setDesignResolution(640, 960);
    EXPECT_EQ(director_->getResolutionPolicy(), ResolutionPolicy::EXACT_FIT);
    EXPECT_EQ(director_->getViewport(), Rect(0, 0, 1600, 900));
    EXPECT_EQ(director_->getViewRect(), Rect(0, 0, 640, 960));
    EXPECT_EQ(director_->getProjection().apply({640, 0}), Vec2(1600, 900));
    // The policy can be chosen for one director as well.
    director_->setResolutionPolicy(ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(director_->getViewport(), Rect(500, 0, 600, 900));
}
