/*
 * Keeps per-frame node updates and keyed timers in two lists and walks both once per update().
 * Unscheduling only marks an entry; compact() erases the marked ones at once when no walk runs,
 * otherwise when the outermost walk ends, so indices stay valid while callbacks change the
 * schedule. setUpdateRest() feeds secondsUntilDue(), which tells a sleeping loop how long it may
 * wait. Nodes are kept as plain pointers, so a node must be unscheduled before it is destroyed.
 */
#include "felt/core/Scheduler.h"

#include <algorithm>
#include <cassert>
#include <limits>

#include "felt/base/Ref.h"
#include "felt/core/Director.h"
#include "felt/scene/Node.h"

namespace felt {

Scheduler::~Scheduler() = default;

// A node has at most one entry. One that is marked but not yet erased is revived in place, keeping
// its old position in the call order, and any rest it had asked for is dropped.
void Scheduler::scheduleUpdate(Node* node) {
    if (!node) return;
    for (UpdateEntry& e : updates_) {
        if (e.node == node) {
            e.removed = false;
            e.rest = 0;
            return;
        }
    }
    updates_.push_back({node, false});
}

void Scheduler::unscheduleUpdate(Node* node) {
    for (UpdateEntry& e : updates_) {
        if (e.node == node && !e.removed) {
            e.removed = true;
            needsCompact_ = true;
        }
    }
    if (!walking_) compact();
}

bool Scheduler::isUpdateScheduled(const Node* node) const {
    return std::any_of(updates_.begin(), updates_.end(),
                       [node](const UpdateEntry& e) { return e.node == node && !e.removed; });
}

void Scheduler::schedule(std::function<void(float)> callback, Node* owner, float interval, int repeat,
                         float delay, const std::string& key) {
    assert(Director::isGameThread() && "timers are scheduled on the game thread only");
    if (!callback) return;
    unschedule(key, owner);
    // Negative intervals and delays become 0; a repeat below -1 becomes -1, which update() never
    // counts down.
    timers_.push_back({std::move(callback), owner, key, interval > 0 ? interval : 0,
                       repeat < -1 ? -1 : repeat, delay > 0 ? delay : 0, 0, false, false});
}

void Scheduler::unschedule(const std::string& key, const Node* owner) {
    for (Timer& t : timers_) {
        if (!t.removed && t.owner == owner && t.key == key) {
            t.removed = true;
            needsCompact_ = true;
        }
    }
    if (!walking_) compact();
}

void Scheduler::unscheduleAllForTarget(const Node* owner) {
    // Timers without an owner store null, so a null argument would otherwise match and remove them
    // all.
    if (!owner) return;
    for (UpdateEntry& e : updates_) {
        if (e.node == owner && !e.removed) {
            e.removed = true;
            needsCompact_ = true;
        }
    }
    for (Timer& t : timers_) {
        if (t.owner == owner && !t.removed) {
            t.removed = true;
            needsCompact_ = true;
        }
    }
    if (!walking_) compact();
}

void Scheduler::unscheduleAll() {
    for (UpdateEntry& e : updates_) e.removed = true;
    for (Timer& t : timers_) t.removed = true;
    needsCompact_ = true;
    if (!walking_) compact();
}

bool Scheduler::isScheduled(const std::string& key, const Node* owner) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const Timer& t) { return !t.removed && t.owner == owner && t.key == key; });
}

// Also counts entries whose node is not running, which secondsUntilDue() leaves out.
bool Scheduler::hasWork() const {
    return std::any_of(updates_.begin(), updates_.end(), [](const UpdateEntry& e) { return !e.removed; }) ||
           std::any_of(timers_.begin(), timers_.end(), [](const Timer& t) { return !t.removed; });
}

void Scheduler::setUpdateRest(const Node* node, float seconds) {
    for (UpdateEntry& e : updates_)
        if (e.node == node && !e.removed) e.rest = seconds > 0 ? seconds : 0;
}

double Scheduler::secondsUntilDue() const {
    double due = std::numeric_limits<double>::infinity();
    for (const UpdateEntry& e : updates_)
        if (!e.removed && e.node->isRunning()) due = std::min(due, static_cast<double>(e.rest));
    for (const Timer& t : timers_) {
        if (t.removed || (t.owner && !t.owner->isRunning())) continue;
        // The first call waits for the longer of the two: delay 3 with interval 1 is first due at
        // 3 s, delay 0.5 with interval 2 at 2 s. update() uses the same rule, and the two must
        // agree.
        const float at = t.firstDone ? t.interval : std::max(t.delay, t.interval);
        due = std::min(due, std::max(0.0, static_cast<double>(at) - t.elapsed));
    }
    return due;
}

void Scheduler::compact() {
    if (!needsCompact_) return;
    needsCompact_ = false;
    std::erase_if(updates_, [](const UpdateEntry& e) { return e.removed; });
    std::erase_if(timers_, [](const Timer& t) { return t.removed; });
}

void Scheduler::update(float dt) {
    ++walking_;
    // Entries added during the walk are appended and wait for the next frame.
    const std::size_t updateCount = updates_.size();
    for (std::size_t i = 0; i < updateCount; ++i) {
        if (updates_[i].removed || !updates_[i].node->isRunning()) continue;
        // Cleared before the call, so a rest set from inside the node's update lasts until its
        // next one.
        updates_[i].rest = 0;
        RefPtr<Node> hold(updates_[i].node);
        hold->update(dt);
    }
    const std::size_t timerCount = timers_.size();
    for (std::size_t i = 0; i < timerCount; ++i) {
        if (timers_[i].removed) continue;
        Node* owner = timers_[i].owner;
        if (owner && !owner->isRunning()) continue;
        Timer& t = timers_[i];
        t.elapsed += dt;
        const float due = t.firstDone ? t.interval : std::max(t.delay, t.interval);
        // The small tolerance keeps rounding in the summed frame times from pushing a due timer
        // into the next frame.
        if (t.elapsed + 1e-6f < due) continue;
        const float elapsed = t.elapsed;
        // The overshoot is not carried over: with interval 0.5 and frames of 0.3 s the callback
        // gets 0.6 and counting restarts at 0. A long frame gives one call, not several.
        t.elapsed = 0;
        t.firstDone = true;
        // With repeat 2 the calls see 2, 1 and 0, three in all, and the third marks the timer
        // removed before its callback runs, so that callback can schedule the same key again.
        const bool last = t.repeat == 0;
        if (t.repeat > 0) --t.repeat;
        if (last) {
            t.removed = true;
            needsCompact_ = true;
        }
        // Timers added by the callback are appended (t stays valid); removed ones stay until the
        // walk ends, so calling in place is safe and copies nothing.
        RefPtr<Node> hold(owner);
        t.callback(elapsed);
    }
    --walking_;
    if (!walking_) compact();
}

}  // namespace felt
