// Delivers touches, keys and the desktop pointer (hover, wheel) to listeners; one per director.
//
// Order: fixed priorities below 0 (lowest first), then the node listeners from the node drawn on
// top down (the visit order of the scene reversed: z-order, insertion order, children over their
// parent), then fixed priorities of 0 and above (lowest first). A node listener hears nothing while
// its node is not running, is hidden (itself or an ancestor) or its listeners are paused.
//
// Registration changes made during a dispatch are deferred: a listener added then first hears the
// next event; a removed one hears nothing more at once and is released after the dispatch.
#pragma once

#include "felt/base/Geometry.h"
#include "felt/event/KeyCode.h"

#include <cstdint>
#include <vector>

namespace felt {

class Event;
class EventListener;
class Node;
class Touch;

class EventDispatcher {
public:
    EventDispatcher() = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;
    ~EventDispatcher();

    // Registers `listener` for `node` (retains the listener, not the node). A listener that is
    // already registered is left as it is.
    void addListener(EventListener* listener, Node* node);
    void addListener(EventListener* listener, int fixedPriority);
    void removeListener(EventListener* listener);
    // Removes the listeners of `node` (and of its descendants when `recursive`).
    void removeListenersForTarget(Node* node, bool recursive = false);
    void removeAllListeners();
    // A paused node's listeners stay registered but hear nothing until resumed.
    void pauseTarget(Node* node, bool recursive = false);
    void resumeTarget(Node* node, bool recursive = false);
    bool isRegistered(const EventListener* listener) const;

    void dispatchTouchBegan(Touch* touch);
    void dispatchTouchMoved(Touch* touch);
    void dispatchTouchEnded(Touch* touch);
    void dispatchTouchCancelled(Touch* touch);
    // Ends `touch` for every listener that claimed it except `keep`: each hears onTouchCancelled
    // and nothing more of that touch. A scrolling list takes a touch over from its rows this way.
    void cancelTouch(Touch* touch, const EventListener* keep);
    // A press (`pressed`) or release of `code`; `repeat`: a press repeated while the key is held,
    // heard only by the key listeners that hear repeats; `modifiers`: the KeyModifier bits held.
    void dispatchKey(KeyCode code, bool pressed, bool repeat = false, unsigned modifiers = MOD_NONE);
    // The pointer hovers at `point` (design points) with no button held: every mouse listener.
    void dispatchMouseMoved(Vec2 point);
    // The wheel turned by `steps` over `point` (MouseListener says who hears it); true when a
    // listener scrolled.
    bool dispatchMouseScrolled(Vec2 point, Vec2 steps);

private:
    struct Record {
        EventListener* listener;  // retained
        Node* node;               // null for fixed priority
        int fixedPriority;
        std::uint64_t serial;     // registration order
        bool paused = false;
        bool removed = false;
        std::vector<int> claimedTouches;  // ids of the touches this listener claimed
    };

    enum class Phase { BEGAN, MOVED, ENDED, CANCELLED };

    void add(EventListener* listener, Node* node, int fixedPriority);
    void dispatchTouch(Touch* touch, Phase phase);
    // Indices into records_ of the listeners of the kinds in `kinds` (a bit per kind), in delivery
    // order.
    std::vector<std::size_t> deliveryOrder(unsigned kinds) const;
    bool canHear(const Record& record) const;
    // Applies `apply` to the records (registered or pending) of `node`, or of its whole subtree.
    template <class F>
    void forRecordsOf(Node* node, bool recursive, F apply);
    void endDispatch();
    void compact();

    std::vector<Record> records_;
    std::vector<Record> pending_;  // added during a dispatch
    std::uint64_t nextSerial_ = 0;
    int dispatching_ = 0;
};

}  // namespace felt
