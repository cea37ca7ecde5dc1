/*
 * Delivers touches, keys and pointer events to registered listeners, in an order worked out afresh
 * for each dispatch: negative fixed priorities, then node listeners from the topmost drawn down,
 * then the other fixed priorities. Each dispatch raises dispatching_, walks indices into records_
 * and finishes in endDispatch(). Meanwhile additions wait in pending_ and removals are only marks,
 * so callbacks may add and remove listeners freely. A touch listener that accepts a began claims
 * that touch id, and the later phases go to claimants only.
 */
#include "felt/event/EventDispatcher.h"

#include "felt/event/Event.h"
#include "felt/event/EventListener.h"
#include "felt/event/Touch.h"
#include "felt/scene/Node.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace felt {

namespace {

// Follows getChildren(), so only nodes still attached when this runs are covered.
void collectSubtree(Node* node, std::unordered_set<const Node*>& out) {
    out.insert(node);
    for (Node* child : node->getChildren()) collectSubtree(child, out);
}

// Numbers the nodes of a tree in the order they are drawn: children below z-order 0, the node,
// then the other children (getChildren() is sorted by z-order, ties in insertion order).
void numberInDrawOrder(Node* node, std::unordered_map<const Node*, std::size_t>& order, std::size_t& next) {
    const auto& children = node->getChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) numberInDrawOrder(children[i], order, next);
    order[node] = next++;
    for (; i < children.size(); ++i) numberInDrawOrder(children[i], order, next);
}

// One bit per kind lets deliveryOrder() collect several kinds in one pass, as the scroll wheel
// needs.
unsigned bitOf(EventListener::Kind kind) {
    return 1u << static_cast<unsigned>(kind);
}

// A hidden ancestor hides the whole branch, so the walk goes up to the root.
bool isShown(const Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

}  // namespace

EventDispatcher::~EventDispatcher() {
    // With the count at 0, removeAllListeners() compacts right away and releases the listeners
    // retained in add(); otherwise it could stop at marking them.
    dispatching_ = 0;
    removeAllListeners();
}

void EventDispatcher::addListener(EventListener* listener, Node* node) {
    if (node) add(listener, node, 0);
}

void EventDispatcher::addListener(EventListener* listener, int fixedPriority) { add(listener, nullptr, fixedPriority); }

void EventDispatcher::add(EventListener* listener, Node* node, int fixedPriority) {
    // A listener has at most one live record. One that was removed during the current dispatch
    // counts as unregistered and may be added again: the marked and the new record each own one
    // retain, and compact() gives back the marked one's.
    if (!listener || isRegistered(listener)) return;
    listener->retain();
    // The serial records the order of registration and settles ties in deliveryOrder().
    Record record{listener, node, fixedPriority, nextSerial_++, false, false, {}};
    (dispatching_ > 0 ? pending_ : records_).push_back(std::move(record));
}

bool EventDispatcher::isRegistered(const EventListener* listener) const {
    auto matches = [&](const Record& r) { return r.listener == listener && !r.removed; };
    return std::any_of(records_.begin(), records_.end(), matches) ||
           std::any_of(pending_.begin(), pending_.end(), matches);
}

void EventDispatcher::removeListener(EventListener* listener) {
    for (auto* list : {&records_, &pending_})
        for (auto& record : *list)
            if (record.listener == listener) record.removed = true;
    if (dispatching_ == 0) compact();
}

template <class F>
void EventDispatcher::forRecordsOf(Node* node, bool recursive, F apply) {
    if (!node) return;
    std::unordered_set<const Node*> nodes;
    if (recursive)
        collectSubtree(node, nodes);
    else
        nodes.insert(node);
    for (auto* list : {&records_, &pending_})
        for (auto& record : *list)
            if (record.node && nodes.count(record.node)) apply(record);
}

void EventDispatcher::removeListenersForTarget(Node* node, bool recursive) {
    forRecordsOf(node, recursive, [](Record& r) { r.removed = true; });
    if (dispatching_ == 0) compact();
}

void EventDispatcher::removeAllListeners() {
    for (auto* list : {&records_, &pending_})
        for (auto& record : *list) record.removed = true;
    if (dispatching_ == 0) compact();
}

// Sets a flag on the records that exist now; a listener added to the node afterwards starts
// unpaused.
void EventDispatcher::pauseTarget(Node* node, bool recursive) {
    forRecordsOf(node, recursive, [](Record& r) { r.paused = true; });
}

void EventDispatcher::resumeTarget(Node* node, bool recursive) {
    forRecordsOf(node, recursive, [](Record& r) { r.paused = false; });
}

// Asked again right before each delivery, because an earlier callback in the same dispatch may
// have removed, paused, disabled or hidden this listener. The removed mark is tested first, so the
// node pointer of a removed record is not followed.
bool EventDispatcher::canHear(const Record& record) const {
    if (record.removed || record.paused || !record.listener->isEnabled()) return false;
    return !record.node || (record.node->isRunning() && isShown(record.node));
}

// Returns indices into records_, not pointers; they hold only while dispatching_ is above 0, so
// callers raise it first.
std::vector<std::size_t> EventDispatcher::deliveryOrder(unsigned kinds) const {
    std::vector<std::size_t> before, graph, after;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const Record& r = records_[i];
        if (r.removed || !(kinds & bitOf(r.listener->getKind()))) continue;
        if (r.node) {
            if (r.node->isRunning()) graph.push_back(i);  // others cannot hear anyway
        } else {
            (r.fixedPriority < 0 ? before : after).push_back(i);
        }
    }
    auto byPriority = [&](std::size_t a, std::size_t b) {
        const Record& ra = records_[a];
        const Record& rb = records_[b];
        return ra.fixedPriority != rb.fixedPriority ? ra.fixedPriority < rb.fixedPriority : ra.serial < rb.serial;
    };
    std::sort(before.begin(), before.end(), byPriority);
    std::sort(after.begin(), after.end(), byPriority);

    if (!graph.empty()) {
        // Running nodes all hang from the running scene; numbering each distinct root's tree once
        // gives every listener node its place in the draw order.
        std::unordered_map<const Node*, std::size_t> drawOrder;
        std::size_t next = 0;
        for (std::size_t i : graph) {
            Node* root = records_[i].node;
            while (root->getParent()) root = root->getParent();
            // The counter runs on across roots, so no two nodes share a number and only listeners
            // on the same node fall back to the serial.
            if (!drawOrder.count(root)) numberInDrawOrder(root, drawOrder, next);
        }
        std::sort(graph.begin(), graph.end(), [&](std::size_t a, std::size_t b) {
            std::size_t oa = drawOrder[records_[a].node];
            std::size_t ob = drawOrder[records_[b].node];
            return oa != ob ? oa > ob : records_[a].serial < records_[b].serial;  // topmost first
        });
    }

    std::vector<std::size_t> order = std::move(before);
    order.insert(order.end(), graph.begin(), graph.end());
    order.insert(order.end(), after.begin(), after.end());
    return order;
}

void EventDispatcher::dispatchTouchBegan(Touch* touch) { dispatchTouch(touch, Phase::BEGAN); }
void EventDispatcher::dispatchTouchMoved(Touch* touch) { dispatchTouch(touch, Phase::MOVED); }
void EventDispatcher::dispatchTouchEnded(Touch* touch) { dispatchTouch(touch, Phase::ENDED); }
void EventDispatcher::dispatchTouchCancelled(Touch* touch) { dispatchTouch(touch, Phase::CANCELLED); }

// Example: A lies above B, and B above C. A declines the began, B accepts and swallows, so C is
// never asked; the moves and the end then reach B alone. Without swallowing, C is asked too, and
// several listeners may hold the same touch.
void EventDispatcher::dispatchTouch(Touch* touch, Phase phase) {
    if (!touch) return;
    // The caller's touch is kept alive here, since callbacks may drop the last other reference to
    // it.
    RefPtr<Touch> heldTouch(touch);
    const int id = touch->getId();
    ++dispatching_;
    // records_ neither grows nor shrinks during a dispatch (additions wait in pending_, removals
    // are marks), so indices stay valid while callbacks run.
    const std::vector<std::size_t> order = deliveryOrder(bitOf(EventListener::Kind::TOUCH));
    Event event(Event::Type::TOUCH);
    bool swallowed = false;
    for (std::size_t index : order) {
        Record& record = records_[index];
        auto& claimed = record.claimedTouches;
        auto claim = std::find(claimed.begin(), claimed.end(), id);
        if (phase == Phase::BEGAN) {
            // A began for an id still claimed means its end was lost: the old claim is void.
            if (claim != claimed.end()) claimed.erase(claim);
        } else {
            if (claim == claimed.end()) continue;
            // Dropped before canHear(), so a listener that is paused or hidden when the touch ends
            // loses its claim without a call.
            if (phase != Phase::MOVED) claimed.erase(claim);  // the touch is over for this listener
        }
        if (!canHear(record)) continue;

        auto* listener = static_cast<TouchListener*>(record.listener);
        // Held for the call: the callback may remove its own listener or node.
        RefPtr<EventListener> heldListener(listener);
        RefPtr<Node> heldNode(record.node);
        // One Event serves the whole walk, so the target has to be set anew before each callback.
        event.setCurrentTarget(record.node);
        // Read before the callback, so a change the callback makes to the flag does not affect
        // this delivery.
        const bool swallow = listener->isSwallowTouches();
        switch (phase) {
        case Phase::BEGAN:
            if (listener->onTouchBegan && listener->onTouchBegan(touch, &event)) {
                // The callback may have removed its own listener; a marked record takes no new
                // claim.
                if (!records_[index].removed) records_[index].claimedTouches.push_back(id);
                swallowed = swallow;  // the listeners below never see it
            }
            break;
        case Phase::MOVED:
            if (listener->onTouchMoved) listener->onTouchMoved(touch, &event);
            break;
        case Phase::ENDED:
            if (listener->onTouchEnded) listener->onTouchEnded(touch, &event);
            break;
        case Phase::CANCELLED:
            if (listener->onTouchCancelled) listener->onTouchCancelled(touch, &event);
            break;
        }
        if (swallowed) break;
    }
    endDispatch();
}

// Takes the touch away from every claimant except `keep`, for instance when one listener takes a
// gesture over; with a null `keep` nobody retains it. Claims are dropped even where the listener
// cannot hear, so later moves and the end pass those listeners by.
void EventDispatcher::cancelTouch(Touch* touch, const EventListener* keep) {
    if (!touch) return;
    RefPtr<Touch> heldTouch(touch);
    const int id = touch->getId();
    ++dispatching_;
    const std::vector<std::size_t> order = deliveryOrder(bitOf(EventListener::Kind::TOUCH));
    Event event(Event::Type::TOUCH);
    for (std::size_t index : order) {
        Record& record = records_[index];
        if (record.listener == keep) continue;
        auto& claimed = record.claimedTouches;
        auto claim = std::find(claimed.begin(), claimed.end(), id);
        if (claim == claimed.end()) continue;
        claimed.erase(claim);  // a dispatch of this touch running further up skips it from now on
        if (!canHear(record)) continue;
        auto* listener = static_cast<TouchListener*>(record.listener);
        RefPtr<EventListener> heldListener(listener);
        RefPtr<Node> heldNode(record.node);
        event.setCurrentTarget(record.node);
        if (listener->onTouchCancelled) listener->onTouchCancelled(touch, &event);
    }
    endDispatch();
}

// Keys are neither claimed nor swallowed: each keyboard listener that can hear gets the event, and
// the order decides only who is first. Repeats reach just the listeners that ask for them.
void EventDispatcher::dispatchKey(KeyCode code, bool pressed, bool repeat, unsigned modifiers) {
    repeat = repeat && pressed;  // only presses repeat
    ++dispatching_;
    const std::vector<std::size_t> order = deliveryOrder(bitOf(EventListener::Kind::KEYBOARD));
    Event event(Event::Type::KEYBOARD);
    event.setRepeat(repeat);
    event.setModifiers(modifiers);
    for (std::size_t index : order) {
        const Record& record = records_[index];
        if (!canHear(record)) continue;
        auto* listener = static_cast<KeyListener*>(record.listener);
        if (repeat && !listener->hearsRepeats()) continue;
        RefPtr<EventListener> heldListener(listener);
        RefPtr<Node> heldNode(record.node);
        event.setCurrentTarget(record.node);
        const auto& callback = pressed ? listener->onKeyPressed : listener->onKeyReleased;
        if (callback) callback(code, &event);
    }
    endDispatch();
}

void EventDispatcher::dispatchMouseMoved(Vec2 point) {
    ++dispatching_;
    const std::vector<std::size_t> order = deliveryOrder(bitOf(EventListener::Kind::MOUSE));
    Event event(Event::Type::MOUSE);
    for (std::size_t index : order) {
        const Record& record = records_[index];
        if (!canHear(record)) continue;
        auto* listener = static_cast<MouseListener*>(record.listener);
        if (!listener->onMouseMoved) continue;
        RefPtr<EventListener> heldListener(listener);
        RefPtr<Node> heldNode(record.node);
        event.setCurrentTarget(record.node);
        listener->onMouseMoved(point, &event);
    }
    endDispatch();
}

// Offers the wheel to mouse listeners until one returns true. Touch listeners are walked along
// with them only as obstacles: a swallowing one whose node covers the point ends the walk with
// false, so a list beneath a dialog does not scroll.
bool EventDispatcher::dispatchMouseScrolled(Vec2 point, Vec2 steps) {
    ++dispatching_;
    const std::vector<std::size_t> order =
        deliveryOrder(bitOf(EventListener::Kind::MOUSE) | bitOf(EventListener::Kind::TOUCH));
    Event event(Event::Type::MOUSE);
    bool scrolled = false;
    for (std::size_t index : order) {
        const Record& record = records_[index];
        if (!canHear(record)) continue;
        if (record.listener->getKind() == EventListener::Kind::TOUCH) {
            // What a touch here would be swallowed by stops the wheel as well.
            const auto* touch = static_cast<const TouchListener*>(record.listener);
            if (!touch->isSwallowTouches() || !record.node) continue;
            const Size& size = record.node->getContentSize();
            // A node without an area cannot cover anything, so its listener does not block the
            // wheel.
            if (size.width > 0 && size.height > 0 && record.node->getWorldBoundingBox().containsPoint(point)) break;
            continue;
        }
        auto* listener = static_cast<MouseListener*>(record.listener);
        if (!listener->onMouseScrolled) continue;
        RefPtr<EventListener> heldListener(listener);
        RefPtr<Node> heldNode(record.node);
        event.setCurrentTarget(record.node);
        if (listener->onMouseScrolled(point, steps, &event)) {
            scrolled = true;
            break;
        }
    }
    endDispatch();
    return scrolled;
}

void EventDispatcher::endDispatch() {
    // A callback may start another dispatch; only the outermost one may change the lists, since
    // the outer walks still use their indices.
    if (--dispatching_ > 0) return;
    // Moved before compact(), so a listener added and removed within the same dispatch is released
    // there too.
    for (auto& record : pending_) records_.push_back(std::move(record));
    pending_.clear();
    compact();
}

void EventDispatcher::compact() {
    // Releasing a listener may release what its callbacks captured, down to a node whose
    // destructor calls back here: the lists are settled before anything is released.
    for (;;) {
        std::vector<EventListener*> gone;
        for (auto* list : {&records_, &pending_}) {
            // A partition keeps the removed records intact at the end of the list, where their
            // listeners can still be read before the erase.
            auto keep = std::stable_partition(list->begin(), list->end(), [](const Record& r) { return !r.removed; });
            for (auto it = keep; it != list->end(); ++it) gone.push_back(it->listener);
            list->erase(keep, list->end());
        }
        if (gone.empty()) return;
        // Gives back the retain taken in add(). The loop then looks again, because a release may
        // have led to further removals; it stops when a pass finds none.
        for (EventListener* listener : gone) listener->release();
    }
}

}  // namespace felt
