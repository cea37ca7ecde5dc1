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

private:
    struct UpdateEntry {
        Node* node;
        bool removed;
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
