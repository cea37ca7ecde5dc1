// Listeners: callbacks registered with the EventDispatcher, either for a node (scene-graph
// priority: the node drawn on top hears first) or with a fixed priority. The dispatcher retains a
// listener while it is registered; the listener does not retain its node (a node's listeners are
// removed when the node is cleaned up).
#pragma once

#include "felt/base/Ref.h"
#include "felt/event/KeyCode.h"

#include "felt/base/Geometry.h"

#include <functional>

namespace felt {

class Event;
class Touch;

class EventListener : public Ref {
public:
    enum class Kind { TOUCH, KEYBOARD, MOUSE };

    Kind getKind() const { return kind_; }
    // A disabled listener stays registered but hears nothing.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

protected:
    explicit EventListener(Kind kind) : kind_(kind) {}

private:
    Kind kind_;
    bool enabled_ = true;
};

// One-by-one touch listener. A listener claims a touch by answering true from onTouchBegan; it then
// hears that touch's moved, ended and cancelled (and only listeners that claimed it do). With
// swallowing on, a claimed touch is not offered to the listeners below.
class TouchListener : public EventListener {
public:
    static TouchListener* create();
    bool init() { return true; }

    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

protected:
    TouchListener() : EventListener(Kind::TOUCH) {}

private:
    bool swallow_ = false;
};

// Keyboard listener: every registered key listener hears every key. The presses a held key repeats
// reach only the listeners that ask for them (the event's isRepeat() tells them apart): a command
// key held a moment too long still acts once.
class KeyListener : public EventListener {
public:
    static KeyListener* create();
    bool init() { return true; }

    void setHearsRepeats(bool hears) { hearsRepeats_ = hears; }
    bool hearsRepeats() const { return hearsRepeats_; }

    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

protected:
    KeyListener() : EventListener(Kind::KEYBOARD) {}

private:
    bool hearsRepeats_ = false;
};

// The pointer of a desktop mouse or touchpad, besides the touches its button makes: where it hovers
// and its wheel. Points are design points (origin bottom left, y up).
//
// onMouseMoved: the pointer moved with no button held (a held button moves a touch instead); every
// mouse listener hears it. onMouseScrolled: the wheel (or a touchpad's two-finger scroll) turned
// with the pointer at `point`; `steps` counts wheel notches, fractions for a touchpad, y > 0 when
// turned away from the user (the content above comes into view), x > 0 to the right. It goes from
// the node drawn on top down, as a touch does, until a listener answers true (it scrolled); a
// node whose swallowing touch listener covers the point (a modal veil) ends it too, so the wheel
// never scrolls what a touch there could not reach.
class MouseListener : public EventListener {
public:
    static MouseListener* create();
    bool init() { return true; }

    std::function<void(Vec2 point, Event*)> onMouseMoved;
    std::function<bool(Vec2 point, Vec2 steps, Event*)> onMouseScrolled;

protected:
    MouseListener() : EventListener(Kind::MOUSE) {}
};

}  // namespace felt
