// What a listener's callback receives besides the touch, key or pointer: the node the listener
// belongs to.
#pragma once

#include "felt/event/KeyCode.h"

namespace felt {

class Node;

class Event {
public:
    enum class Type { TOUCH, KEYBOARD, MOUSE };

    explicit Event(Type type) : type_(type) {}

    Type getType() const { return type_; }
    // The node of the listener being called (null for a fixed-priority listener).
    Node* getCurrentTarget() const { return currentTarget_; }
    void setCurrentTarget(Node* node) { currentTarget_ = node; }
    // A key press the system sent again because the key is held down (false for the first press,
    // for releases and for touches).
    bool isRepeat() const { return repeat_; }
    void setRepeat(bool repeat) { repeat_ = repeat; }
    // The modifier keys held with a key event (KeyModifier bits: a modifier's own press counts it,
    // its release does not); none for touches and the pointer.
    unsigned getModifiers() const { return modifiers_; }
    void setModifiers(unsigned modifiers) { modifiers_ = modifiers; }
    bool isCtrlDown() const { return (modifiers_ & MOD_CTRL) != 0; }
    bool isShiftDown() const { return (modifiers_ & MOD_SHIFT) != 0; }

private:
    Type type_;
    Node* currentTarget_ = nullptr;
    bool repeat_ = false;
    unsigned modifiers_ = 0;
};

}  // namespace felt
