/*
 * Stacks widgets in an inner node and scrolls by moving that node. Touches reach the list through
 * a watcher child that sits above the items; they drive the physics object, whose offset
 * applyOffset turns into the inner node's position. Updates are scheduled only while a touch is
 * watched, the content moves or the bar is visible: wake starts them and update stops them. Item
 * sizes are compared with those of the last layout before drawing, scrolling and hit testing, so a
 * resized item is placed again without telling the list.
 */
#include "felt/ui/ListView.h"

#include <algorithm>
#include <cmath>

#include "felt/core/Director.h"
#include "felt/event/EventDispatcher.h"
#include "felt/event/EventListener.h"
#include "felt/event/Touch.h"
#include "felt/render/Renderer.h"
#include "felt/render/Transform2D.h"

namespace felt::ui {

namespace {
constexpr int kBarZ = (1 << 30) - 1;
constexpr int kWatcherZ = 1 << 30;  // over the items: its listeners hear before theirs
constexpr float kCatchSpeed = 50;   // points/s: a touch on a list moving faster only stops it
constexpr float kBarShowSeconds = 0.6f;
constexpr float kBarFadeSeconds = 0.3f;
constexpr float kBarMaxOpacity = 204;
constexpr float kBarMinLength = 20;

// Walks up to the root, because a node that is itself visible is still not shown when an ancestor
// is hidden.
bool isShownInTree(const Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

// Searches depth first. A child's own size does not limit its descendants, so they are tested even
// when the child misses the point or has no area; a hidden child rules out its whole subtree.
bool anyDescendantCovers(const Node* node, const Vec2& worldPoint) {
    for (const Node* child : node->getChildren()) {
        if (!child->isVisible()) continue;
        const Size& size = child->getContentSize();
        if (size.width > 0 && size.height > 0 &&
            transformRect(child->getNodeToWorldTransform(), Rect(0, 0, size.width, size.height))
                .containsPoint(worldPoint))
            return true;
        if (anyDescendantCovers(child, worldPoint)) return true;
    }
    return false;
}

}  // namespace

// Listens over the items. `watch` claims every touch that begins on the list without swallowing
// it, so the items hear it too; `guard` swallows the touches the items must not get: those on a
// list in motion (they only stop it) and those on rows scrolled out of view.
class ListView::TouchWatcher : public Node {
public:
    static TouchWatcher* create(ListView* owner) {
        auto* watcher = new TouchWatcher(owner);
        watcher->autorelease();
        return watcher;
    }

    // The list calls this from its destructor. The callbacks below test owner_, so a watcher still
    // referenced elsewhere then does nothing.
    void forget() { owner_ = nullptr; }

    void onEnter() override {
        Node::onEnter();
        EventDispatcher* events = Director::getInstance()->getEventDispatcher();
        events->addListener(wheel_.get(), this);
        // The watch is registered before the guard, whose test reads what watchBegan stored for
        // the same touch.
        events->addListener(watch_.get(), this);
        events->addListener(guard_.get(), this);
    }

    void onExit() override {
        // The director or its dispatcher may already be gone during shutdown, hence peekInstance
        // and the null checks.
        if (Director* director = Director::peekInstance())
            if (EventDispatcher* events = director->getEventDispatcher()) {
                events->removeListener(wheel_.get());
                events->removeListener(watch_.get());
                events->removeListener(guard_.get());
            }
        Node::onExit();
    }

    EventListener* watchListener() const { return watch_.get(); }

private:
    explicit TouchWatcher(ListView* owner) : owner_(owner) {
        watch_ = TouchListener::create();
        watch_->setSwallowTouches(false);
        watch_->onTouchBegan = [this](Touch* touch, Event*) { return owner_ && owner_->watchBegan(touch); };
        watch_->onTouchMoved = [this](Touch* touch, Event*) {
            if (owner_) owner_->watchMoved(touch);
        };
        watch_->onTouchEnded = [this](Touch* touch, Event*) {
            if (owner_) owner_->watchEnded(touch, false);
        };
        watch_->onTouchCancelled = [this](Touch* touch, Event*) {
            if (owner_) owner_->watchEnded(touch, true);
        };
        guard_ = TouchListener::create();
        guard_->setSwallowTouches(true);
        guard_->onTouchBegan = [this](Touch* touch, Event*) {
            if (!owner_) return false;
            // Comparing the id limits this to the touch that stopped the list; a second finger
            // falls through to the hidden row test.
            if (owner_->watchedTouch_ == touch->getId() && owner_->caughtMoving_) return true;
            return owner_->coversHiddenContent(touch->getLocation());
        };
        wheel_ = MouseListener::create();
        wheel_->onMouseScrolled = [this](Vec2 point, Vec2 steps, Event*) {
            return owner_ && owner_->scrollByWheel(point, steps);
        };
    }

    ListView* owner_;
    RefPtr<TouchListener> watch_;
    RefPtr<TouchListener> guard_;
    RefPtr<MouseListener> wheel_;
};

// Draws the scroll bar the list describes.
class ListView::ScrollBar : public Node {
public:
    static ScrollBar* create(ListView* owner) {
        auto* bar = new ScrollBar(owner);
        bar->autorelease();
        return bar;
    }
    void forget() { owner_ = nullptr; }

    // Nothing about the bar is cached here: rectangle, colour and opacity are asked of the list at
    // each draw. A bar opacity of 204 under a displayed opacity of 128 gives 204 * 128 / 255 =
    // 102.
    void draw(Renderer& renderer, const Transform2D& transform, std::uint8_t displayedOpacity) override {
        if (!owner_ || !owner_->scrollBarEnabled_) return;
        const auto alpha =
            static_cast<std::uint8_t>(unsigned(owner_->getScrollBarOpacity()) * displayedOpacity / 255);
        const Rect rect = owner_->getScrollBarRect();
        if (alpha == 0 || rect.size.height <= 0) return;
        renderer.drawQuad(nullptr, transform, rect, Rect(0, 0, 1, 1),
                          Color4B(owner_->scrollBarColor_, alpha));
    }

private:
    explicit ScrollBar(ListView* owner) : owner_(owner) {}
    ListView* owner_;
};

ListView::ListView() = default;

// The children can outlive this object if something else retains them, so their back pointers are
// cut first. The release matches the retain in insertCustomItem, which is separate from the inner
// node's hold on its child.
ListView::~ListView() {
    if (watcher_) watcher_->forget();
    if (bar_) bar_->forget();
    for (Widget* item : items_) item->release();
}

ListView* ListView::create() {
    return createAutoreleased(new ListView);
}

// The inner node must exist before items are added or doLayout can place anything; both return
// early without it. Touch has to be on, since watchBegan, scrollByWheel and coversHiddenContent
// all refuse when it is off.
bool ListView::init() {
    if (!Layout::init()) return false;
    inner_ = Node::create();
    addChild(inner_, 0);
    bar_ = ScrollBar::create(this);
    addChild(bar_, kBarZ);
    watcher_ = TouchWatcher::create(this);
    addChild(watcher_, kWatcherZ);
    setTouchEnabled(true);
    setClippingEnabled(true);
    doLayout();
    return true;
}

// --- items --------------------------------------------------------------------------------------

void ListView::pushBackCustomItem(Widget* item) {
    insertCustomItem(item, items_.size());
}

void ListView::insertCustomItem(Widget* item, std::size_t index) {
    // A null item, one that already has a parent, or a call before init is ignored without a
    // retain. An index past the end appends.
    if (!item || item->getParent() || !inner_) return;
    item->retain();
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(index, items_.size())), item);
    inner_->addChild(item);
    doLayout();
}

void ListView::removeItem(std::size_t index) {
    if (index >= items_.size()) return;
    Widget* item = items_[index];
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    // The item may have been moved to another parent meanwhile; it is then left there and only the
    // list's own reference is dropped.
    if (item->getParent() == inner_) item->removeFromParent();
    item->release();
    doLayout();
}

void ListView::removeAllItems() {
    while (!items_.empty()) removeItem(items_.size() - 1);
}

Widget* ListView::getItem(std::size_t index) const {
    return index < items_.size() ? items_[index] : nullptr;
}

void ListView::setItemsMargin(float margin) {
    // NaN and infinity would spoil every position below, so they are dropped. A negative margin is
    // accepted and makes the items overlap.
    if (!std::isfinite(margin) || margin == itemsMargin_) return;
    itemsMargin_ = margin;
    doLayout();
}

void ListView::setContentSize(const Size& size) {
    Layout::setContentSize(size);
    doLayout();
}

// Measures the stack, sizes the inner node, then places items from its top edge down. With a view
// 100 high, three items of 50 and a margin of 10, the content is 170 high, the item tops lie at
// 170, 110 and 50, and the largest offset is 70.
void ListView::doLayout() {
    if (!inner_) return;
    // An item taken out of the container by other code is no longer an item.
    for (std::size_t i = items_.size(); i-- > 0;) {
        // Going backwards keeps the remaining indices valid after an erase.
        if (items_[i]->getParent() == inner_) continue;
        items_[i]->release();
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    const Size view = getContentSize();
    laidOutSizes_.clear();
    float height = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const Size& size = items_[i]->getContentSize();
        // Stays parallel to items_, which refreshLayoutIfNeeded relies on when it compares the two
        // by index.
        laidOutSizes_.push_back(size);
        height += std::abs(size.height * items_[i]->getScaleY());
        if (i > 0) height += itemsMargin_;
    }
    contentHeight_ = height;
    // The inner node is at least as tall as the view, so a short stack still hangs from the top
    // instead of resting on the bottom.
    const float innerHeight = std::max(view.height, contentHeight_);
    inner_->setContentSize({view.width, innerHeight});
    float top = innerHeight;
    for (Widget* item : items_) {
        const Size& size = item->getContentSize();
        const float w = std::abs(size.width * item->getScaleX());
        const float h = std::abs(size.height * item->getScaleY());
        const Vec2 anchor = item->getAnchorPointInPoints();
        // A position places the anchor, so the scaled anchor is added to the item's corner. An
        // unscaled item 100 wide anchored at its middle, in a list 300 wide, gets x = 100 + 50 =
        // 150.
        item->setPosition((view.width - w) / 2 + anchor.x * item->getScaleX(),
                          top - h + anchor.y * item->getScaleY());
        top -= h + itemsMargin_;
    }
    layoutDirty_ = false;
    // Shrunk content can leave the offset past the new end. The physics then clamps it or starts a
    // spring, and a spring needs updates to run, hence the wake before the offset is applied.
    physics_.setMaxOffset(contentHeight_ - view.height);
    if (physics_.isMoving()) wake();
    applyOffset();
}

void ListView::refreshLayoutIfNeeded() {
    // Differing counts settle the matter first, so the loop does not index past laidOutSizes_.
    // Sizes and parents are compared, not scales: after changing only a scale, call doLayout.
    bool changed = layoutDirty_ || laidOutSizes_.size() != items_.size();
    for (std::size_t i = 0; !changed && i < items_.size(); ++i)
        changed = items_[i]->getParent() != inner_ || !(items_[i]->getContentSize() == laidOutSizes_[i]);
    if (changed) doLayout();
}

void ListView::applyOffset() {
    if (!inner_) return;
    const float viewHeight = getContentSize().height;
    // With a view 100 high and an inner node 170 high, offset 0 gives y = -70, which aligns the
    // tops, and offset 70 gives y = 0, which aligns the bottoms.
    inner_->setPosition(0, viewHeight - inner_->getContentSize().height + physics_.getOffset());
}

// --- scrolling ----------------------------------------------------------------------------------

void ListView::setBounceEnabled(bool enabled) {
    physics_.setBounceEnabled(enabled);
    physics_.setMaxOffset(physics_.getMaxOffset());  // an overshoot left by bounce is taken back
    applyOffset();
}

float ListView::getMaxScrollOffset() const {
    return physics_.getMaxOffset();
}

void ListView::jumpToTop() {
    jumpToOffset(0);
}
void ListView::jumpToBottom() {
    jumpToOffset(getMaxScrollOffset());
}

// Moves by the smallest amount that brings the box inside plus the margin: a box 20 points below
// the clip with a margin of 5 adds 25 to the offset. When the box sticks out at both ends, the
// lower edge decides.
void ListView::scrollToShow(const Node& descendant, float margin) {
    doLayout();
    const Rect clip = getWorldClipRect();
    const Rect box = descendant.getWorldBoundingBox();
    float offset = getScrollOffset();
    // A larger offset scrolls the content up, bringing lower rows into view.
    if (box.getMinY() < clip.getMinY())
        offset += clip.getMinY() - box.getMinY() + margin;
    else if (box.getMaxY() > clip.getMaxY())
        offset -= box.getMaxY() - clip.getMaxY() + margin;
    else
        return;
    jumpToOffset(std::clamp(offset, 0.0f, getMaxScrollOffset()));
}

void ListView::jumpToOffset(float offset) {
    // The jump is clamped to the largest offset, so that limit has to be current first.
    refreshLayoutIfNeeded();
    physics_.jumpTo(offset);
    applyOffset();
}

bool ListView::scrollByWheel(const Vec2& worldPoint, const Vec2& steps) {
    // False means the wheel was not for this list. Once the point is on it the result is true,
    // even when nothing can scroll further.
    if (!isRunning() || !isTouchEnabled() || !isEnabledInTree() || !isShownInTree(this)) return false;
    refreshLayoutIfNeeded();
    if (!hitTest(worldPoint)) return false;
    // A finger on the list has it; the wheel waits for it to let go.
    if (watchedTouch_ >= 0 || steps.y == 0) return true;
    const float offset = std::clamp(getScrollOffset() - steps.y * kWheelStep, 0.0f, getMaxScrollOffset());
    // One notch of y = 1 takes 60 off the offset. At an end the target equals the present offset,
    // but a jump is still made if the list is moving, which stops it.
    if (offset != getScrollOffset() || physics_.isMoving()) {
        jumpToOffset(offset);
        showScrollBar();
    }
    return true;
}

bool ListView::isScrolling() const {
    // A drag begins in the physics as soon as a finger lands, so it counts as scrolling only after
    // the list has taken the touch.
    return (physics_.isDragging() && scrollingByTouch_) || physics_.isMoving();
}

// awake_ mirrors the scheduled update, so repeated calls schedule it once. A list that is not
// running is left alone; onEnter wakes it if motion is pending.
void ListView::wake() {
    if (awake_ || !isRunning()) return;
    awake_ = true;
    scheduleUpdate();
}

void ListView::update(float dt) {
    clock_ += dt;
    refreshLayoutIfNeeded();
    const float before = physics_.getOffset();
    const bool moving = physics_.step(dt);
    // The offset is compared rather than trusting `moving`, because the step that reaches the end
    // reports false after changing the offset.
    if (physics_.getOffset() != before) applyOffset();  // the last step may snap and stop
    if (moving) showScrollBar();
    if (physics_.isDragging() && scrollingByTouch_) showScrollBar();
    if (scrollBarShowTime_ > 0) {
        scrollBarShowTime_ -= dt;
    } else if (scrollBarOpacity_ > 0) {
        // The fade is linear: 204 over 0.3 seconds, so a frame of 0.1 seconds takes off 68.
        scrollBarOpacity_ = std::max(0.0f, scrollBarOpacity_ - kBarMaxOpacity * dt / kBarFadeSeconds);
        markSceneChanged();
    }
    // A watched touch keeps the updates running even when nothing moves, because clock_ advances
    // only here and the release speed is measured against it.
    const bool idle = watchedTouch_ < 0 && !physics_.isMoving() && scrollBarOpacity_ <= 0;
    if (idle && awake_) {
        awake_ = false;
        unscheduleUpdate();
    }
}

void ListView::onEnter() {
    Layout::onEnter();
    // The limit can change while the list is off the scene and start a spring, and wake refused to
    // schedule it then.
    if (physics_.isMoving()) wake();
}

void ListView::onExit() {
    watchedTouch_ = -1;
    scrollingByTouch_ = false;
    // Ending the drag may leave a throw or a spring behind; the jump to the same offset cancels
    // both and pulls any overshoot back into range. Clearing awake_ lets a later wake schedule
    // again.
    physics_.endDrag(clock_);
    physics_.jumpTo(physics_.getOffset());
    applyOffset();
    awake_ = false;
    unscheduleUpdate();
    Layout::onExit();
}

// --- touches ------------------------------------------------------------------------------------

bool ListView::watchBegan(Touch* touch) {
    if (watchedTouch_ == touch->getId()) watchEnded(touch, true);  // its end was lost
    // One touch is watched at a time; a second finger is not claimed while the first is down.
    if (watchedTouch_ >= 0 || !isRunning() || !isTouchEnabled() || !isEnabledInTree() || !isShownInTree(this))
        return false;
    refreshLayoutIfNeeded();
    if (!hitTest(touch->getLocation())) return false;
    RefPtr<ListView> self(this);
    watchedTouch_ = touch->getId();
    watchStart_ = touch->getLocation();
    touchIgnored_ = false;
    // Has to be read before beginDrag, which sets the speed to zero. A touch that catches the list
    // scrolls from its first move, without the drag threshold.
    caughtMoving_ = physics_.isMoving() && std::abs(physics_.getVelocity()) > kCatchSpeed;
    scrollingByTouch_ = caughtMoving_;
    wake();
    physics_.beginDrag(clock_);  // a finger on the list stops it
    return true;
}

void ListView::watchMoved(Touch* touch) {
    if (touch->getId() != watchedTouch_ || touchIgnored_) return;
    // Taking the touch over runs other listeners' cancel callbacks, which may release the list;
    // this reference keeps it alive until the method returns.
    RefPtr<ListView> self(this);
    if (!scrollingByTouch_) {
        const Vec2 moved = touch->getLocation() - watchStart_;
        // Vertical movement is tested first: from the start point, (12, 11) scrolls while (12, 4)
        // is left to the item.
        if (std::abs(moved.y) > kDragThreshold) {
            scrollingByTouch_ = true;
            takeOverTouch(touch);
        } else if (std::abs(moved.x) > kDragThreshold) {
            // Sideways first: the gesture belongs to the item (a slider), the list stays put.
            touchIgnored_ = true;
            // Ends the drag but keeps watchedTouch_, so the later moves of this finger are still
            // recognised and ignored. An overshoot caught by the touch starts springing back.
            physics_.endDrag(clock_);
            return;
        } else {
            return;
        }
    }
    // Just this event's movement is applied, not the distance used up by the threshold: after two
    // upward moves of 6 points the content has moved 6. An upward drag raises the offset.
    physics_.dragBy(touch->getDelta().y, clock_);
    applyOffset();
    showScrollBar();
}

// A cancelled touch ends like a lifted one and may still throw the list. After a sideways gesture
// the drag is already over, so endDrag does nothing.
void ListView::watchEnded(Touch* touch, bool) {
    if (touch->getId() != watchedTouch_) return;
    watchedTouch_ = -1;
    scrollingByTouch_ = false;
    caughtMoving_ = false;
    physics_.endDrag(clock_);
    wake();
}

void ListView::takeOverTouch(Touch* touch) {
    // The scroll owns the touch from here: every other listener that claimed it (the pressed row,
    // a plain sprite's listener, the list's own press) hears a cancel and nothing more.
    Director::getInstance()->getEventDispatcher()->cancelTouch(touch, watcher_->watchListener());
}

// True for a point outside the visible rectangle that lies on a visible part of the inner node's
// contents. The guard then swallows the touch, so a row scrolled out of view is not pressed
// through whatever is displayed there.
bool ListView::coversHiddenContent(const Vec2& worldPoint) const {
    if (!isRunning() || !isTouchEnabled() || !isShownInTree(this) || !inner_) return false;
    if (getWorldClipRect().containsPoint(worldPoint)) return false;
    return anyDescendantCovers(inner_, worldPoint);
}

// --- scroll bar ---------------------------------------------------------------------------------

void ListView::setScrollBarEnabled(bool enabled) {
    scrollBarEnabled_ = enabled;
    markSceneChanged();
}

void ListView::setScrollBarPositionFromCorner(const Vec2& offset) {
    scrollBarCorner_ = offset;
    markSceneChanged();
}

void ListView::setScrollBarWidth(float width) {
    if (std::isfinite(width) && width >= 0) scrollBarWidth_ = width;
    markSceneChanged();
}

void ListView::setScrollBarColor(const Color3B& color) {
    scrollBarColor_ = color;
    markSceneChanged();
}

// For a list 200 x 100 with content 400 high and the default corner and width, the track is 86 and
// the bar 86 * 100 / 400 = 21.5 long. At offset 150 of 300 its top is 93 - 0.5 * 64.5 = 60.75 and
// its left edge 189. An empty rectangle means there is nothing to draw.
Rect ListView::getScrollBarRect() const {
    const Size view = getContentSize();
    if (contentHeight_ <= view.height || view.height <= 0) return {};
    const float track = view.height - 2 * scrollBarCorner_.y;
    if (track <= 0) return {};
    // The bar is as long as the share of the content in view, shorter while pulled past an end.
    const float maxOffset = physics_.getMaxOffset();
    const float offset = physics_.getOffset();
    const float over = offset < 0 ? -offset : (offset > maxOffset ? offset - maxOffset : 0);
    float length = track * view.height / contentHeight_ - over;
    // The lower bound is capped at the track, because std::clamp needs its bounds in order even on
    // a track shorter than 20.
    length = std::clamp(length, std::min(kBarMinLength, track), track);
    const float fraction = maxOffset > 0 ? std::clamp(offset / maxOffset, 0.0f, 1.0f) : 0.0f;
    const float top = view.height - scrollBarCorner_.y - fraction * (track - length);
    return {view.width - scrollBarCorner_.x - scrollBarWidth_, top - length, scrollBarWidth_, length};
}

std::uint8_t ListView::getScrollBarOpacity() const {
    return scrollBarEnabled_ ? static_cast<std::uint8_t>(std::lround(scrollBarOpacity_)) : 0;
}

void ListView::showScrollBar() {
    scrollBarShowTime_ = kBarShowSeconds;
    // The scene is marked only when the opacity really changes, while the show time restarts on
    // each call.
    if (scrollBarOpacity_ != kBarMaxOpacity) {
        scrollBarOpacity_ = kBarMaxOpacity;
        markSceneChanged();
    }
    wake();
}

// --- drawing ------------------------------------------------------------------------------------

void ListView::visit(Renderer& renderer, const Transform2D& parentTransform, std::uint8_t parentOpacity) {
    // Items may have been resized since the last frame, so they are placed before the traversal
    // draws them.
    refreshLayoutIfNeeded();
    Layout::visit(renderer, parentTransform, parentOpacity);
}

}  // namespace felt::ui
