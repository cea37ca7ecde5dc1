/*
 * Turns frame time into progress: startWithTarget zeroes the clock, advance adds steps until the
 * duration is reached, and Tween hands the result to update.
 */
#include "felt/action/Action.h"

#include <algorithm>

namespace felt {

void Action::startWithTarget(Node* target) { target_ = target; }

void Action::stop() { target_ = nullptr; }

void TimedAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    done_ = false;
}

// Clamped because an end accepted within the tolerance can leave elapsed_ slightly short of
// duration_.
double TimedAction::getOvershoot() const { return done_ ? std::max(0.0, elapsed_ - duration_) : 0.0; }

float TimedAction::advance(float dt) {
    if (done_) return 1;
    if (dt > 0) elapsed_ += dt;
    if (duration_ <= 0 || elapsed_ + kTimeTolerance >= duration_) {
        done_ = true;
        return 1;
    }
    return static_cast<float>(elapsed_ / duration_);
}

void Tween::step(float dt) { update(advance(dt)); }

}  // namespace felt
