// A full-screen node that game screens derive from. A layer ignores its anchor point: its position
// is its lower left corner. Its content size is the design size.
//
// The touch and key handlers do nothing by default; they are not called by themselves: a layer
// binds them to listeners (felt/event) that it registers with the event dispatcher.
#pragma once

#include "felt/event/KeyCode.h"
#include "felt/scene/Node.h"

namespace felt {

class Touch;
class Event;

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    virtual void onKeyPressed(KeyCode code, Event* event);
    virtual void onKeyReleased(KeyCode code, Event* event);

protected:
    Layer();
};

}  // namespace felt
