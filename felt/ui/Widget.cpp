/*
 * Turns the touches of one listener into presses, highlights and clicks. The listener's lambdas
 * call the virtual handlers, so a subclass override takes part in the same flow. One press runs at
 * a time, known by its touch id, and it finishes in onTouchEnded or cancelPress, both of which
 * clear the pressing flag before any callback runs. The listener is registered only when the
 * widget is running and touch is enabled, and code that stops either one cancels the press first.
 */
#include "felt/ui/Widget.h"

#include "felt/core/Director.h"
#include "felt/event/EventDispatcher.h"
#include "felt/event/Touch.h"
#include "felt/render/Transform2D.h"

namespace felt::ui {

Widget::Widget() = default;

Widget::~Widget() {
    // Null when init has not created the listener, for example because Node::init failed.
    if (listener_) {
        // The dispatcher may outlive the widget by a dispatch: the callbacks must not reach it.
        listener_->onTouchBegan = nullptr;
        listener_->onTouchMoved = nullptr;
        listener_->onTouchEnded = nullptr;
        listener_->onTouchCancelled = nullptr;
        if (Director* director = Director::peekInstance())
            if (EventDispatcher* events = director->getEventDispatcher())
                events->removeListener(listener_.get());
    }
}

Widget* Widget::create() {
    return createAutoreleased(new Widget);
}

bool Widget::init() {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    listener_ = TouchListener::create();
    listener_->setSwallowTouches(true);
    // The lambdas hold a plain pointer; an owning one would make widget and listener keep each
    // other alive. This is why the destructor has to clear them.
    listener_->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener_->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    listener_->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    listener_->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
    return true;
}

// --- state --------------------------------------------------------------------------------------

void Widget::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // The flag is already false here, so dropping the highlight leads to the disabled look, not
    // the normal one. The refresh below covers a widget without a press; with one, the disabled
    // hook can run twice, so overrides must bear repetition.
    if (!enabled_) cancelPress();
    refreshPressLook();
    markSceneChanged();
}

void Widget::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) return;
    // Set before registerListener, which tests it.
    touchEnabled_ = enabled;
    if (touchEnabled_) {
        registerListener();
    } else {
        // Cancelled before the listener goes: afterwards no end of the touch would arrive and the
        // press would stay open.
        cancelPress();
        unregisterListener();
    }
}

void Widget::setSwallowTouches(bool swallow) {
    if (listener_) listener_->setSwallowTouches(swallow);
}

bool Widget::isSwallowTouches() const {
    return listener_ && listener_->isSwallowTouches();
}

void Widget::addClickListener(ClickCallback callback) {
    if (callback) clickCallbacks_.push_back(std::move(callback));
}

void Widget::addTouchListener(TouchCallback callback) {
    if (callback) touchCallbacks_.push_back(std::move(callback));
}

// During a press this flag also decides the outcome: onTouchEnded clicks only if it is still set,
// so changing it from outside changes whether the release counts.
void Widget::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    refreshPressLook();
    markSceneChanged();
}

void Widget::refreshPressLook() {
    // Disabled wins over highlighted, so a highlighted widget that is disabled still shows the
    // disabled look.
    if (!enabled_)
        onPressStateChangedToDisabled();
    else if (highlighted_)
        onPressStateChangedToPressed();
    else
        onPressStateChangedToNormal();
}

bool Widget::isEnabledInTree() const {
    // Plain nodes between widgets are passed over; one disabled widget anywhere above is enough to
    // refuse.
    for (const Node* node = this; node; node = node->getParent())
        if (auto* widget = dynamic_cast<const Widget*>(node); widget && !widget->enabled_) return false;
    return true;
}

// --- geometry -----------------------------------------------------------------------------------

bool Widget::containsLocalPoint(const Vec2& localPoint) const {
    const Size& size = getContentSize();
    return Rect(0, 0, size.width, size.height).containsPoint(localPoint);
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    // The widget's own area is tested in node space, so its position and scale are accounted for
    // and subclasses can reshape it through containsLocalPoint. The clipping ancestors are then
    // tested in world points.
    if (!containsLocalPoint(convertToNodeSpace(worldPoint))) return false;
    for (const Node* node = getParent(); node; node = node->getParent()) {
        auto* widget = dynamic_cast<const Widget*>(node);
        if (widget && widget->isClippingChildren() && !widget->getWorldClipRect().containsPoint(worldPoint))
            return false;
    }
    return true;
}

std::optional<Widget::ArrowDrag> Widget::arrowDrag(int) const {
    return std::nullopt;
}

Rect Widget::getWorldClipRect() const {
    const Size& size = getContentSize();
    return transformRect(getNodeToWorldTransform(), Rect(0, 0, size.width, size.height));
}

// --- listener -----------------------------------------------------------------------------------

void Widget::registerListener() {
    // Touch may be enabled before or after the widget enters a scene. Both paths come here, and
    // whichever meets the last condition registers; the isRegistered test prevents a second
    // registration.
    if (!listener_ || !touchEnabled_ || !isRunning()) return;
    EventDispatcher* events = Director::getInstance()->getEventDispatcher();
    if (!events->isRegistered(listener_.get())) events->addListener(listener_.get(), this);
}

void Widget::unregisterListener() {
    if (!listener_) return;
    if (Director* director = Director::peekInstance())
        if (EventDispatcher* events = director->getEventDispatcher()) events->removeListener(listener_.get());
}

void Widget::onEnter() {
    // The base comes first because registerListener does nothing until isRunning() is true.
    Node::onEnter();
    registerListener();
}

void Widget::onExit() {
    // The press ends while the widget is still running, so its hooks and CANCELED callbacks run
    // before the node is taken out of service.
    cancelPress();
    unregisterListener();
    Node::onExit();
}

void Widget::cleanup() {
    // Does nothing if onExit has already ended the press.
    cancelPress();
    Node::cleanup();
}

// --- behaviour ----------------------------------------------------------------------------------

bool Widget::onTouchBegan(Touch* touch, Event*) {
    // A began for the finger that holds the press means its end was lost: that press is over.
    if (pressing_ && touch->getId() == pressingTouchId_) cancelPress();
    // A second finger is refused while the first holds the press.
    if (pressing_ || !touchEnabled_ || !isRunning() || !isEnabledInTree()) return false;
    // A hidden ancestor hides the widget too, so the whole chain has to be visible.
    for (const Node* node = this; node; node = node->getParent())
        if (!node->isVisible()) return false;
    if (!hitTest(touch->getLocation())) return false;
    RefPtr<Widget> self(this);
    // The press is recorded before the highlight hook and BEGAN callbacks run, so they see
    // isPressing() as true and may call cancelPress.
    pressing_ = true;
    pressingTouchId_ = touch->getId();
    touchBeganPosition_ = touch->getLocation();
    setHighlighted(true);
    fireTouchEvent(TouchEventType::BEGAN);
    // The touch stays claimed even if a BEGAN callback cancelled the press; its later moves and
    // end then fail the pressing_ test.
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    if (!pressing_ || touch->getId() != pressingTouchId_) return;
    RefPtr<Widget> self(this);
    // Sliding out drops the highlight and sliding back restores it, so a press can leave the
    // widget and still click.
    setHighlighted(hitTest(touch->getLocation()));
    fireTouchEvent(TouchEventType::MOVED);
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    if (!pressing_ || touch->getId() != pressingTouchId_) return;
    RefPtr<Widget> self(this);
    pressing_ = false;
    // The result of the last hit test, not a new test of the release point. It must be read before
    // the next line clears it.
    const bool inside = highlighted_;
    setHighlighted(false);
    if (inside) {
        fireTouchEvent(TouchEventType::ENDED);
        onClicked();
        fireClick();
    } else {
        onPressCancelled();
        fireTouchEvent(TouchEventType::CANCELED);
    }
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    if (pressing_ && touch->getId() == pressingTouchId_) cancelPress();
}

void Widget::cancelPress() {
    if (!pressing_) return;
    RefPtr<Widget> self(this);
    // Cleared before the callbacks, so a CANCELED callback that disables or removes the widget
    // re-enters here and returns at once, without a second cancel.
    pressing_ = false;
    setHighlighted(false);
    onPressCancelled();
    fireTouchEvent(TouchEventType::CANCELED);
}

void Widget::fireTouchEvent(TouchEventType type) {
    if (touchCallbacks_.empty()) return;
    // A callback may add callbacks or drop the widget: walk a copy and hold the widget.
    RefPtr<Widget> self(this);
    // A callback added during the walk is first called for the next event.
    const std::vector<TouchCallback> callbacks = touchCallbacks_;
    for (const TouchCallback& callback : callbacks) callback(this, type);
}

void Widget::fireClick() {
    if (clickCallbacks_.empty()) return;
    RefPtr<Widget> self(this);
    const std::vector<ClickCallback> callbacks = clickCallbacks_;
    for (const ClickCallback& callback : callbacks) callback(this);
}

}  // namespace felt::ui
