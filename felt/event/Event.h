// What a listener's callback receives besides the touch, key or pointer: the node the listener
// belongs to.
#pragma once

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

private:
    Type type_;
    Node* currentTarget_ = nullptr;
    bool repeat_ = false;
};

}  // namespace felt
