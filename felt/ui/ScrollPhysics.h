// The motion of a scrolled list along one axis, apart from any node: the offset follows the finger
// while dragged, keeps the finger's speed after release and slows down (inertia), and when bounce
// is on may be pulled past the ends with resistance and springs back to the nearest end. Without
// bounce the offset never leaves its range.
//
// Units: offsets in points (0 = the start of the content), times in seconds, speeds in points per
// second. The caller supplies the clock (the frame time) to beginDrag, dragBy and endDrag.
#pragma once

#include <deque>

namespace felt::ui {

struct ScrollTuning {
    float deceleration = 3.0f;          // the inertia speed falls by e every 1/deceleration s
    float stopSpeed = 10.0f;            // inertia below this speed stops
    float velocityWindow = 0.1f;        // seconds of finger movement that give the release speed
    float overscrollResistance = 0.5f;  // share of the finger's movement applied past an end
    float springRate = 12.0f;           // an overshoot shrinks by e every 1/springRate s
    float overshootBrake = 30.0f;       // inertia past an end decays this much faster
};

class ScrollPhysics {
public:
    explicit ScrollPhysics(ScrollTuning tuning = {}) : tuning_(tuning) {}

    // The allowed offsets are 0 to `maxOffset` (negative counts as 0). A resting offset outside
    // the new range is brought back (by the spring with bounce, at once without).
    void setMaxOffset(float maxOffset);
    float getMaxOffset() const { return maxOffset_; }
    void setBounceEnabled(bool enabled) { bounce_ = enabled; }
    bool isBounceEnabled() const { return bounce_; }

    float getOffset() const { return offset_; }
    // Jumps to `offset` (clamped) and stops every motion.
    void jumpTo(float offset);

    // The finger took hold: any inertia or spring stops.
    void beginDrag(float time);
    // The finger moved the content by `delta` points.
    void dragBy(float delta, float time);
    // The finger let go: inertia from its recent speed, or the spring back when past an end.
    void endDrag(float time);
    bool isDragging() const { return dragging_; }

    // Advances inertia and spring by `dt` seconds; answers whether anything still moves.
    bool step(float dt);
    bool isMoving() const { return !dragging_ && (velocity_ != 0 || springing_); }
    float getVelocity() const { return velocity_; }

private:
    struct Sample {
        float time;
        float offset;
    };

    float overshoot() const;  // how far past the nearest end (signed), 0 inside the range
    float clampToRange(float offset) const;
    // While dragged the finger's own offset (`raw_`) is kept; past an end only a share of it shows.
    float shownFromRaw(float raw) const;
    float rawFromShown(float shown) const;

    ScrollTuning tuning_;
    float maxOffset_ = 0;
    float offset_ = 0;
    float raw_ = 0;
    float velocity_ = 0;
    bool bounce_ = false;
    bool dragging_ = false;
    bool springing_ = false;
    std::deque<Sample> samples_;
};

}  // namespace felt::ui
