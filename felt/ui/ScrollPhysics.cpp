/*
 * Turns drags, throws and springs into one scroll offset, without knowing about nodes. A drag runs
 * through beginDrag, dragBy and endDrag, and step then advances the throw or spring it left. While
 * dragging, raw_ follows the finger and offset_ is what is shown; they differ past an end, where
 * the pull is damped.
 */
#include "felt/ui/ScrollPhysics.h"

#include <algorithm>
#include <cmath>

namespace felt::ui {

namespace {
constexpr float kSnapDistance = 0.5f;  // points: a spring this close to its end has arrived
}

// setMaxOffset keeps maxOffset_ at 0 or more, as std::clamp requires.
float ScrollPhysics::clampToRange(float offset) const {
    return std::clamp(offset, 0.0f, maxOffset_);
}

float ScrollPhysics::overshoot() const {
    return offset_ - clampToRange(offset_);
}

// With a limit of 100 and a resistance factor of 0.5, raw 120 shows as 110; without bounce it
// shows as 100.
float ScrollPhysics::shownFromRaw(float raw) const {
    const float edge = clampToRange(raw);
    return bounce_ ? edge + (raw - edge) * tuning_.overscrollResistance : edge;
}

float ScrollPhysics::rawFromShown(float shown) const {
    const float edge = clampToRange(shown);
    // This inverse divides by the factor, so a factor of 0 is replaced by 1.
    const float resistance = tuning_.overscrollResistance > 0 ? tuning_.overscrollResistance : 1;
    return edge + (shown - edge) / resistance;
}

void ScrollPhysics::setMaxOffset(float maxOffset) {
    maxOffset_ = std::isfinite(maxOffset) ? std::max(0.0f, maxOffset) : 0.0f;
    if (dragging_) {
        // Recomputed from the finger's raw position, so a changed limit does not break the drag.
        offset_ = shownFromRaw(raw_);
        return;
    }
    if (overshoot() == 0) return;
    if (bounce_) {
        springing_ = true;
    } else {
        offset_ = clampToRange(offset_);
        velocity_ = 0;
    }
}

void ScrollPhysics::jumpTo(float offset) {
    offset_ = std::isfinite(offset) ? clampToRange(offset) : 0.0f;
    raw_ = offset_;
    velocity_ = 0;
    springing_ = false;
    samples_.clear();  // a jump is no throw
}

void ScrollPhysics::beginDrag(float time) {
    dragging_ = true;
    velocity_ = 0;
    springing_ = false;
    // Starting from the raw equivalent keeps overscrolled content from jumping when it is caught.
    raw_ = rawFromShown(offset_);
    samples_.clear();
    samples_.push_back({time, offset_});
}

void ScrollPhysics::dragBy(float delta, float time) {
    if (!dragging_ || !std::isfinite(delta)) return;
    raw_ += delta;
    offset_ = shownFromRaw(raw_);
    samples_.push_back({time, offset_});
    while (samples_.size() > 2 && samples_.front().time < time - tuning_.velocityWindow) samples_.pop_front();
}

void ScrollPhysics::endDrag(float time) {
    if (!dragging_) return;
    dragging_ = false;
    // The release speed is the finger's over its last moments; a finger that rested before
    // letting go throws nothing.
    while (!samples_.empty() && samples_.front().time < time - tuning_.velocityWindow) samples_.pop_front();
    velocity_ = 0;
    if (samples_.size() >= 2) {
        const float span = samples_.back().time - samples_.front().time;
        // Samples 30 points apart over 0.1 seconds give 300 points per second; a zero span would
        // divide by zero.
        if (span > 0) velocity_ = (samples_.back().offset - samples_.front().offset) / span;
    }
    samples_.clear();
    if (std::abs(velocity_) < tuning_.stopSpeed) velocity_ = 0;
    if (overshoot() != 0) {
        // Released past an end, the content springs back instead of being thrown.
        velocity_ = 0;
        springing_ = true;
    }
}

bool ScrollPhysics::step(float dt) {
    // Written as a negation so that a NaN dt is refused too.
    if (dragging_ || !(dt > 0)) return isMoving();
    if (springing_) {
        const float edge = clampToRange(offset_);
        // Exponential decay makes two half steps equal one whole step, whatever the frame rate.
        const float over = (offset_ - edge) * std::exp(-tuning_.springRate * dt);
        if (std::abs(over) < kSnapDistance) {
            offset_ = edge;
            springing_ = false;
        } else {
            offset_ = edge + over;
        }
        return isMoving();
    }
    if (velocity_ == 0) return false;
    offset_ += velocity_ * dt;
    if (overshoot() != 0) {
        if (!bounce_) {
            offset_ = clampToRange(offset_);
            velocity_ = 0;
        } else {
            // Past an end the throw brakes harder, and the spring takes over once it is slow.
            velocity_ *= std::exp(-(tuning_.deceleration + tuning_.overshootBrake) * dt);
            if (std::abs(velocity_) < tuning_.stopSpeed) {
                velocity_ = 0;
                springing_ = true;
            }
        }
    } else {
        velocity_ *= std::exp(-tuning_.deceleration * dt);
        if (std::abs(velocity_) < tuning_.stopSpeed) velocity_ = 0;
    }
    return isMoving();
}

}  // namespace felt::ui
