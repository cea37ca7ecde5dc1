/*
 * Tests when timers fire, counted in frames of 1/60 s. The fixture starts each test with a new
 * director running an empty scene, and its run method advances the frame number and draws, which
 * is what drives the scheduler. One test changes the schedule from inside a callback; the other
 * takes a timer's node off the scene and puts it back.
 */
#include "felt/core/Scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "felt/core/Director.h"
#include "felt/scene/Scene.h"

using namespace felt;

namespace {

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::destroyInstance();
        scene_ = Scene::create();
        Director::getInstance()->runScene(scene_);
        scheduler_ = Director::getInstance()->getScheduler();
    }
    void TearDown() override { Director::destroyInstance(); }

    // Runs frames 1..count of 1/60 s, recording the frame number in `frame_`.
    void run(int count) {
        for (int i = 0; i < count; ++i) {
            // Raised before the frame is drawn, so a callback that reads it sees the number of its
            // own frame.
            ++frame_;
            Director::getInstance()->drawFrame(1.0f / 60);
        }
    }

    Scene* scene_ = nullptr;
    Scheduler* scheduler_ = nullptr;
    int frame_ = 0;
};

TEST_F(SchedulerTest, TimersFireOnTheirFramesAndMayChangeTheScheduleFromInside) {
    std::vector<std::string> log;
    auto note = [&](const std::string& what) { log.push_back(what + "@" + std::to_string(frame_)); };
    // Every 0.05 s (3 frames), three calls in all; it unschedules a once-timer when first called.
    scheduler_->schedule([&](float) { note("every"); }, scene_, 0.05f, 2, 0, "every");
    // The numbers are interval, repeats after the first call and delay. This one would fire once
    // after 0.1 s, on frame 6, but "self" removes it on frame 1.
    scheduler_->schedule([&](float) { note("never"); }, scene_, 0, 0, 0.1f, "never");
    scheduler_->schedule(
        [&](float) {
            note("self");
            // A repeat count of -1 means no end, so only this call keeps "self" from firing on
            // frame 2 as well.
            scheduler_->unschedule("self", scene_);
            scheduler_->unschedule("never", scene_);
            // Added from inside: first runs on the next frame.
            scheduler_->schedule([&](float) { note("added"); }, scene_, 0, 0, 0, "added");
        },
        scene_, 0, -1, 0, "self");
    run(12);
    EXPECT_EQ(log, (std::vector<std::string>{"self@1", "added@2", "every@3", "every@6", "every@9"}));
    // Every timer has by now used up its calls or been unscheduled, so none may be left behind.
    EXPECT_FALSE(scheduler_->hasWork());
}

TEST_F(SchedulerTest, TimersOfANodeWaitWhileItIsOffTheScene) {
    Node* node = Node::create();
    scene_->addChild(node);
    int calls = 0;
    node->schedule([&](float) { ++calls; }, 0, "tick");
    run(2);
    // Keeps the node alive while no parent owns it; the matching release comes once the scene
    // holds it again.
    node->retain();
    // False leaves the timer in place, merely waiting: the count stays at 2 for two frames and
    // goes on to 3 after the return.
    node->removeFromParentAndCleanup(false);
    run(2);
    EXPECT_EQ(calls, 2);
    scene_->addChild(node);
    node->release();
    run(1);
    EXPECT_EQ(calls, 3);
    node->removeFromParent();  // cleanup drops the timer
    EXPECT_FALSE(scheduler_->isScheduled("tick", node));
}

}  // namespace
