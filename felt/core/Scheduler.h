// Per-frame updates and timers, run by the director once per frame before the actions.
//
// An owner (usually a node) registers its update or keyed timers; entries of a node run only while
// the node is running. Changes made from inside a callback (scheduling, unscheduling, removing the
// owner) take effect after the current walk; an unscheduled entry gets no further call. The owner
// is kept alive during its own callback.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace felt {

class Node;

class Scheduler {
public:
    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler();

    // node->update(dt) every frame while the node runs. Does not retain the node: its cleanup
    // unschedules it.
    void scheduleUpdate(Node* node);
    void unscheduleUpdate(Node* node);
    bool isUpdateScheduled(const Node* node) const;

    // `callback(elapsed)` every `interval` seconds (0: every frame), `repeat` more times after the
    // first (-1: for ever), the first after `delay`. `owner` may be a node (then it runs only while
    // the node runs) or null. The same (owner, key) replaces an earlier timer.
    void schedule(std::function<void(float)> callback, Node* owner, float interval, int repeat, float delay,
                  const std::string& key);
    void unschedule(const std::string& key, const Node* owner);
    void unscheduleAllForTarget(const Node* owner);
    void unscheduleAll();
    bool isScheduled(const std::string& key, const Node* owner) const;

    // Runs every due update and timer once for a frame of `dt` seconds: updates first (in the order
    // scheduled), then timers.
    void update(float dt);

    // Something is scheduled (the loop must keep ticking).
    bool hasWork() const;

    // Called from `node`'s update: nothing in it needs another call for `seconds` unless something
    // else happens (a clock whose label changes once a second). A frame loop that sleeps may leave
    // it alone that long and then call it once with the whole time passed as dt. Holds until the
    // next call of the update, which starts from "every frame" again. Loops that step every frame
    // (headless, automation) call it every frame as before.
    void setUpdateRest(const Node* node, float seconds);
    // Seconds from the last update() until one of the running entries is due: 0 when an update runs
    // every frame (or a timer is due), the earliest rest or timer otherwise, infinity when nothing
    // running is scheduled.
    double secondsUntilDue() const;

private:
    struct UpdateEntry {
        Node* node;
        bool removed;
        float rest = 0;  // seconds its last call said it can wait (setUpdateRest)
    };
    struct Timer {
        std::function<void(float)> callback;
        Node* owner;
        std::string key;
        float interval;
        int repeat;  // calls left after the next one, -1 for ever
        float delay;
        float elapsed;
        bool firstDone;
        bool removed;
    };

    void compact();

    std::vector<UpdateEntry> updates_;
    std::deque<Timer> timers_;  // a deque: appending during a walk keeps references valid
    int walking_ = 0;
    bool needsCompact_ = false;
};

}  // namespace felt
