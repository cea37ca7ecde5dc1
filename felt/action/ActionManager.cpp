/*
 * Keeps a list of entries, each pairing an action with its target, and steps them in insertion
 * order. Removing an action only stops it and flags its entry; compact later erases the flagged
 * entries and drops their references. While update walks the list, walking_ is above zero, so
 * removals requested by callbacks leave the indexes intact until the walk ends. Lookups and counts
 * skip flagged entries, which can linger for the rest of a frame.
 */
#include "felt/action/ActionManager.h"

#include <algorithm>
#include <cassert>

#include "felt/action/Action.h"
#include "felt/core/Director.h"
#include "felt/scene/Node.h"

namespace felt {

ActionManager::~ActionManager() {
    // Stopping everything first clears each action's target pointer before compact drops the
    // references that keep those targets alive.
    for (auto& entry : entries_) markRemoved(entry);
    walking_ = 0;
    compact();
}

ActionManager::Entry* ActionManager::find(const Action* action) {
    for (auto& entry : entries_)
        if (entry.action == action && !entry.removed) return &entry;
    return nullptr;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    assert(Director::isGameThread() && "actions run on the game thread only");
    if (!action || !target || find(action)) return;
    // The first live entry is enough, since pauseTarget and resumeTarget change all entries of a
    // target together.
    for (const auto& entry : entries_) {
        if (entry.target == target && !entry.removed) {
            paused = entry.paused;
            break;
        }
    }
    action->retain();
    target->retain();
    entries_.push_back({action, target, paused, false});
    action->startWithTarget(target);
}

void ActionManager::markRemoved(Entry& entry) {
    // An action stopped by its own callback may also report done, which brings update here a
    // second time; stop() must not run twice for one entry.
    if (entry.removed) return;
    entry.removed = true;
    entry.action->stop();
}

void ActionManager::removeAction(Action* action) {
    if (Entry* entry = find(action)) markRemoved(*entry);
    if (walking_ == 0) compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    for (auto& entry : entries_)
        if (entry.target == target) markRemoved(entry);
    if (walking_ == 0) compact();
}

void ActionManager::removeAllActions() {
    for (auto& entry : entries_) markRemoved(entry);
    if (walking_ == 0) compact();
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        // A finished action stays unflagged until its step returns, so a callback that asks for
        // the count during that step relies on the isDone check.
        return e.target == target && !e.removed && !e.action->isDone();
    }));
}

std::size_t ActionManager::getNumberOfActions() const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) {
        return !e.removed && !e.action->isDone();
    }));
}

std::size_t ActionManager::getNumberOfActiveActions() const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) {
        return !e.removed && !e.paused && !e.action->isDone();
    }));
}

void ActionManager::pauseTarget(Node* target) {
    for (auto& entry : entries_)
        if (entry.target == target) entry.paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    for (auto& entry : entries_)
        if (entry.target == target) entry.paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    for (const auto& entry : entries_)
        if (entry.target == target && !entry.removed) return entry.paused;
    return false;
}

void ActionManager::update(float dt) {
    ++walking_;
    // Entries added by callbacks land past `count` and wait for the next frame. Indexing (not
    // references) because those additions may reallocate the vector.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (entries_[i].removed || entries_[i].paused) continue;
        // The pointer outlives a removal made during the step, because the entry's reference is
        // dropped only in compact.
        Action* action = entries_[i].action;
        action->step(dt);
        if (action->isDone()) markRemoved(entries_[i]);
    }
    --walking_;
    if (walking_ == 0) compact();
}

void ActionManager::compact() {
    // Releasing may delete a target whose destructor calls back into the manager, so the vector is
    // settled before anything is released, and the loop repeats for removals made meanwhile.
    for (;;) {
        std::vector<Entry> gone;
        // The partition has to be stable: the order of the survivors is the order in which update
        // steps them.
        auto keep = std::stable_partition(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.removed; });
        gone.assign(keep, entries_.end());
        entries_.erase(keep, entries_.end());
        if (gone.empty()) return;
        for (auto& entry : gone) {
            entry.action->release();
            entry.target->release();
        }
    }
}

}  // namespace felt
