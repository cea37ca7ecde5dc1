/*
 * Drives ScrollPhysics with made-up timestamps instead of a real clock and checks the offset and
 * velocity it answers. The cases that drag do so through fling or by direct calls, and inertia
 * then advances by step, one frame per call, until it answers false. Drag calls take a point in
 * time, while step takes a duration.
 */
#include "felt/ui/ScrollPhysics.h"

#include <gtest/gtest.h>

using felt::ui::ScrollPhysics;

namespace {

constexpr float kFrame = 1.0f / 60;

// Drags by `perFrame` points for `frames` frames starting at `time`, then lets go; answers the
// time of the release.
float fling(ScrollPhysics& physics, float perFrame, int frames, float time = 0) {
    physics.beginDrag(time);
    for (int i = 0; i < frames; ++i) {
        time += kFrame;
        physics.dragBy(perFrame, time);
    }
    physics.endDrag(time);
    return time;
}

// Counts the steps that answered true. The cap, ten seconds by default, is also the result for
// motion that never ends, so a caller proves rest by expecting less.
int settle(ScrollPhysics& physics, int maxFrames = 600) {
    int frames = 0;
    while (physics.step(kFrame) && frames < maxFrames) ++frames;
    return frames;
}

TEST(ScrollPhysicsTest, ReleaseKeepsTheFingersSpeedAndSlowsDown) {
    ScrollPhysics physics;
    physics.setMaxOffset(5000);
    fling(physics, 10, 10);  // 600 points/s
    EXPECT_NEAR(physics.getVelocity(), 600, 1);
    const float released = physics.getOffset();
    physics.step(kFrame);
    EXPECT_GT(physics.getOffset(), released);
    EXPECT_LT(physics.getVelocity(), 600);
    EXPECT_LT(settle(physics), 600) << "inertia comes to rest";
    EXPECT_FALSE(physics.isMoving());
    // 600 pt/s decaying at 3/s travels about 600/3 = 200 points.
    EXPECT_NEAR(physics.getOffset() - released, 200, 15);
}

TEST(ScrollPhysicsTest, AFingerThatRestedBeforeLettingGoThrowsNothing) {
    ScrollPhysics physics;
    physics.setMaxOffset(1000);
    physics.beginDrag(0);
    physics.dragBy(100, 0.05f);
    // 0.45 s pass after the last move, so the 100 points dragged earlier give no speed.
    physics.endDrag(0.5f);
    EXPECT_FALSE(physics.isMoving());
    EXPECT_FLOAT_EQ(physics.getOffset(), 100);
}

TEST(ScrollPhysicsTest, EndsHoldWithoutBounceAndSpringBackWithIt) {
    for (bool bounce : {false, true}) {
        ScrollPhysics physics;
        physics.setMaxOffset(300);
        physics.setBounceEnabled(bounce);
        physics.beginDrag(0);
        physics.dragBy(-100, kFrame);  // pulled down past the top
        if (bounce)
            EXPECT_FLOAT_EQ(physics.getOffset(), -50) << "half the pull shows past an end";
        else
            EXPECT_FLOAT_EQ(physics.getOffset(), 0);
        // The pull adds up unclamped: -100 + 100 is 0. Adding to the shown offset would give 50
        // with bounce and 100 without.
        physics.dragBy(100, 2 * kFrame);  // back inside: the finger's own place counts
        EXPECT_FLOAT_EQ(physics.getOffset(), 0);
        physics.endDrag(1);

        // Starts at 2, after the release at 1, so drag times keep rising.
        fling(physics, 20, 10, 2);  // let go at 200 and 1200 points/s: inertia runs past the end
        float furthest = physics.getOffset();
        while (physics.step(kFrame)) furthest = std::max(furthest, physics.getOffset());
        if (bounce)
            EXPECT_GT(furthest, 300.5f) << "overshoots";
        else
            EXPECT_LE(furthest, 300) << "never leaves the range";
        EXPECT_FLOAT_EQ(physics.getOffset(), 300) << "rests exactly at the end";
    }
}

TEST(ScrollPhysicsTest, ShrinkingTheRangeBringsARestingOffsetBack) {
    ScrollPhysics physics;
    physics.setMaxOffset(500);
    physics.jumpTo(450);
    // No step follows: setMaxOffset itself must move the offset.
    physics.setMaxOffset(100);
    EXPECT_FLOAT_EQ(physics.getOffset(), 100);
    physics.setMaxOffset(-20);  // content shorter than the view
    EXPECT_FLOAT_EQ(physics.getMaxOffset(), 0);
    EXPECT_FLOAT_EQ(physics.getOffset(), 0);
}

}  // namespace
