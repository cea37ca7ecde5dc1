// The behaviour base of the interface widgets: enabled state, press tracking, click and touch
// callbacks. A widget takes touches through its own one-by-one touch listener registered with its
// scene-graph priority while it runs (the widget drawn on top hears first); a hidden, disabled or
// not running widget, or one inside a disabled widget, takes none.
//
// A press begins when a touch begins inside the widget (hitTest), is highlighted while the finger
// stays inside and clicks when it is released inside. A scrolling list that takes the touch over
// (ListView) ends the press with a cancel instead: no ENDED, no click.
//
// Drawing is left to the subclasses; they follow the press state through the virtual hooks
// onPressStateChangedTo{Normal,Pressed,Disabled}.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "felt/base/Ref.h"
#include "felt/event/EventListener.h"
#include "felt/scene/Node.h"

namespace felt {
class Event;
class Touch;
}  // namespace felt

namespace felt::ui {

enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };

class Widget : public Node {
public:
    using ClickCallback = std::function<void(Ref* sender)>;
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;

    static Widget* create();
    ~Widget() override;
    bool init() override;

    // A disabled widget takes no touch and shows its disabled look.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // Whether the widget listens to touches at all (Button, CheckBox, Slider, ListView: on;
    // Layout: off).
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    // A claimed touch is not offered to what lies below (on by default).
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const;

    // Called, in the order added, after a press that began inside is released inside.
    void addClickListener(ClickCallback callback);
    // Called with every step of a press: BEGAN, MOVED, then ENDED (released inside) or CANCELED
    // (released outside, or taken over by a scroll).
    void addTouchListener(TouchCallback callback);

    // The pressed look. Changing it calls the matching press-state hook.
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // True while a touch that began on the widget is down (and was not taken over).
    bool isPressing() const { return pressing_; }
    int getPressingTouchId() const { return pressingTouchId_; }
    // Where the current (or last) press began, in world points.
    const Vec2& getTouchBeganPosition() const { return touchBeganPosition_; }

    // Whether `worldPoint` lies on the widget: inside its rectangle (0, 0, content size) and
    // inside the visible rectangle of every clipping ancestor (a list's rows scrolled out of view
    // take no touch).
    virtual bool hitTest(const Vec2& worldPoint) const;
    // The widget's own area test in its node space; the base is its content rectangle.
    virtual bool containsLocalPoint(const Vec2& localPoint) const;

    // Ends the current press as CANCELED without a click; the rest of that touch is ignored. A
    // scrolling list calls it when it takes the touch over.
    void cancelPress();

    // Press-state hooks: subclasses change their look here; overrides call the base.
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}

    // --- keyboard play: what a focus ring and the keys do with the widget -------------------------
    // The widget takes the focus ring, and Enter or Space taps it. Touchable widgets do, except the
    // ones that only hold others (a list).
    virtual bool takesKeyboardFocus() const { return isTouchEnabled(); }
    // The world rectangle the focus ring goes round: the widget's box (and its caption where that
    // sticks out).
    virtual Rect getFocusBounds() const { return getWorldBoundingBox(); }
    // For a widget whose value Left and Right change instead of moving the ring (a slider): the drag
    // in its node space, `from` to `to`, that changes the value by one step towards `direction`
    // (-1 left, +1 right). Nothing for other widgets.
    struct ArrowDrag {
        Vec2 from, to;
    };
    virtual std::optional<ArrowDrag> arrowDrag(int direction) const;
    // For a widget that scrolls what it holds (a list): the node whose space does not move as it
    // scrolls, or null.
    virtual Node* getScrolledContent() const { return nullptr; }
    // Scrolls until `descendant` lies inside the widget with `margin` points to spare (nothing for a
    // widget that does not scroll).
    virtual void scrollToShow(const Node& descendant, float margin) { (void)descendant, (void)margin; }

    // Clips its children's drawing (and touches) to its rectangle; Layouts use it.
    virtual bool isClippingChildren() const { return false; }
    // The clipping rectangle in world points (only meaningful when isClippingChildren()).
    Rect getWorldClipRect() const;

    void onEnter() override;
    void onExit() override;
    void cleanup() override;

protected:
    Widget();

    // Behaviour steps, called by the widget's touch listener. The defaults implement the press
    // rules above; subclasses extend them (Slider drags, CheckBox toggles in onClicked).
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // A press released inside: runs before the click listeners.
    virtual void onClicked() {}
    // The press was cancelled (released outside or taken over); runs before the CANCELED callback.
    virtual void onPressCancelled() {}

    void fireTouchEvent(TouchEventType type);
    void fireClick();
    // Whether this widget and every widget above it are enabled.
    bool isEnabledInTree() const;

private:
    void registerListener();
    void unregisterListener();
    void refreshPressLook();

    RefPtr<TouchListener> listener_;
    std::vector<ClickCallback> clickCallbacks_;
    std::vector<TouchCallback> touchCallbacks_;
    bool enabled_ = true;
    bool touchEnabled_ = false;
    bool highlighted_ = false;
    bool pressing_ = false;
    int pressingTouchId_ = -1;
    Vec2 touchBeganPosition_;
};

}  // namespace felt::ui
