/*
 * Keeps the scene tree and carries entering, leaving, clean-up and drawing down through it. A
 * parent holds one reference to each child, while a child's parent_ is a plain pointer that is
 * cleared when the two separate. Callbacks may change the tree, so walks that run them go over a
 * snapshot and check parent_ before each step. Children are sorted only when someone needs their
 * order. Setters return early on an equal value and otherwise mark the scene as changed;
 * transforms and opacity are worked out afresh from the parents at each use.
 */
#include "felt/scene/Node.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

#include "felt/action/Action.h"
#include "felt/action/ActionManager.h"
#include "felt/core/Director.h"
#include "felt/core/Scheduler.h"
#include "felt/event/EventDispatcher.h"
#include "felt/physics/PhysicsBody.h"
#include "felt/physics/PhysicsWorld.h"
#include "felt/render/Renderer.h"
#include "felt/scene/Scene.h"

namespace felt {


namespace {
// Shared by all nodes and only counting up, so that among siblings of equal z order the one that
// came later has the larger number.
std::uint64_t nextOrderOfArrival = 1;

// Keeps the children alive while a callback walks them, whatever the callback removes.
std::vector<RefPtr<Node>> snapshot(const std::vector<Node*>& children) {
    return std::vector<RefPtr<Node>>(children.begin(), children.end());
}
}  // namespace

Node::Node() = default;

// Peeks at the director instead of calling getInstance(), and does without one when there is none.
// Neither onExit() nor cleanup() runs for the children here; they are only cut loose and released.
Node::~Node() {
    // A node removed without clean-up and then dropped must not leave its updates behind.
    if (Director* director = Director::peekInstance()) {
        if (Scheduler* scheduler = director->getScheduler()) scheduler->unscheduleAllForTarget(this);
        // Nor listeners that would call into freed memory on the next touch.
        if (EventDispatcher* events = director->getEventDispatcher()) events->removeListenersForTarget(this);
        director->forgetNode(this);
    }
    for (Node* child : children_) {
        // A child that others still hold lives on, so its pointer to this node must go first.
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    if (physicsBody_) physicsBody_->release();
}

Node* Node::create() {
    return createAutoreleased(new Node);
}

bool Node::init() {
    return true;
}

// --- tree ---------------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    addChild(child, child ? child->localZOrder_ : 0, child ? child->tag_ : kInvalidTag);
}

void Node::addChild(Node* child, int localZOrder) {
    addChild(child, localZOrder, child ? child->tag_ : kInvalidTag);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    assert(Director::isGameThread() && "the scene graph is changed on the game thread only");
    assert((!child || !child->parent_) && "a node is added to a second parent");
    // Repeats the asserts' check on the child, because asserts vanish when NDEBUG is defined. A
    // child that already has a parent is left where it is, not moved.
    if (!child || child == this || child->parent_) return;
    insertChild(child, localZOrder, tag);
}

void Node::insertChild(Node* child, int localZOrder, int tag) {
    child->retain();
    child->parent_ = this;
    child->tag_ = tag;
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = nextOrderOfArrival++;
    if (!children_.empty()) {
        const Node* last = children_.back();
        // The new child has the largest arrival number, so at the end it is in place unless the
        // last z order is greater. After 0, 0, 5 another 5 keeps the list sorted, while a 3 clears
        // the flag. The flag is never set here, as earlier children may already be out of order.
        if (childrenSorted_ && (last->localZOrder_ > localZOrder)) childrenSorted_ = false;
    }
    children_.push_back(child);
    markSceneChanged();
    // Comes last: entering looks for the scene through parent_, and a callback may already search
    // or change the child list.
    if (running_) child->onEnter();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    detachChild(child, static_cast<std::size_t>(it - children_.begin()), cleanup);
}

void Node::detachChild(Node* child, std::size_t index, bool cleanup) {
    // Keep the child alive through its own onExit and cleanup, which may run game callbacks.
    RefPtr<Node> hold(child);
    // Leaves while still linked to the parent, because taking the physics body out of its world
    // finds the scene through parent_.
    if (child->running_) child->onExit();
    // Without clean-up the actions, paused by onExit(), and the scheduled callbacks stay with the
    // node, so it can be added again and its actions go on in onEnter().
    if (cleanup) child->cleanup();
    // The callbacks may have moved things around: find the child again.
    if (child->parent_ != this) return;
    // The index is only a hint from before the callbacks; when it no longer fits, a search
    // decides.
    if (index >= children_.size() || children_[index] != child) {
        auto it = std::find(children_.begin(), children_.end(), child);
        if (it == children_.end()) return;
        index = static_cast<std::size_t>(it - children_.begin());
    }
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    child->parent_ = nullptr;
    // Gives back the reference taken in insertChild(); `hold` keeps the child valid until this
    // method returns.
    child->release();
    markSceneChanged();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // A callback may remove siblings during the loop; removeChild() then finds that their parent
    // is no longer this node and does nothing.
    auto held = snapshot(children_);
    for (const RefPtr<Node>& child : held) removeChild(child.get(), cleanup);
}

Node* Node::getChildByTag(int tag) const {
    // Nodes without a tag carry kInvalidTag, so searching for it would return an arbitrary one of
    // them. When several children share a tag, the first in drawing order is found, as
    // getChildren() sorts.
    if (tag == kInvalidTag) return nullptr;
    for (Node* child : getChildren())
        if (child->tag_ == tag) return child;
    return nullptr;
}

const std::vector<Node*>& Node::getChildren() const {
    sortChildren();
    return children_;
}

void Node::sortChildren() const {
    if (childrenSorted_) return;
    std::sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
        // std::sort does not keep equal elements in order, so the arrival number settles ties and
        // makes the drawing order the same each time.
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    childrenSorted_ = true;
}

Scene* Node::getScene() const {
    const Node* node = this;
    while (node->parent_) node = node->parent_;
    // Null when the topmost node is not a Scene, as in a subtree not yet attached.
    return dynamic_cast<Scene*>(const_cast<Node*>(node));
}

void Node::setLocalZOrder(int z) {
    if (z == localZOrder_) return;
    localZOrder_ = z;
    if (parent_) {
        // A new arrival number puts the node after siblings of equal z order. With A, B, C all at
        // 0, setting A to 1 and back to 0 leaves B, C, A. Without a parent this is not needed,
        // since insertChild() numbers the node.
        orderOfArrival_ = nextOrderOfArrival++;
        parent_->childrenSorted_ = false;
    }
    markSceneChanged();
}

// --- geometry -----------------------------------------------------------------------------------

void Node::setPosition(const Vec2& position) {
    if (position == position_) return;
    position_ = position;
    markSceneChanged();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (anchor == anchor_) return;
    anchor_ = anchor;
    markSceneChanged();
}

Vec2 Node::getAnchorPointInPoints() const {
    if (ignoreAnchor_) return {};
    // The virtual call matters: a Label lays out its text here before its size is used.
    const Size& size = getContentSize();
    return {anchor_.x * size.width, anchor_.y * size.height};
}

void Node::setContentSize(const Size& size) {
    if (size == contentSize_) return;
    contentSize_ = size;
    markSceneChanged();
}

void Node::setScale(float scale) {
    setScale(scale, scale);
}

void Node::setScale(float scaleX, float scaleY) {
    if (scaleX == scaleX_ && scaleY == scaleY_) return;
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    markSceneChanged();
}

void Node::setScaleX(float scaleX) {
    setScale(scaleX, scaleY_);
}
void Node::setScaleY(float scaleY) {
    setScale(scaleX_, scaleY);
}

void Node::setRotation(float degrees) {
    if (degrees == rotation_) return;
    rotation_ = degrees;
    markSceneChanged();
}

void Node::setFlipAngle(float degrees) {
    if (degrees == flipAngle_) return;
    flipAngle_ = degrees;
    markSceneChanged();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == ignoreAnchor_) return;
    ignoreAnchor_ = ignore;
    markSceneChanged();
}

Transform2D Node::getNodeToParentTransform() const {
    float sx = scaleX_;
    // Shows a turn about the vertical axis as a narrower width: 60 degrees halves it, 90 leaves
    // almost nothing, 180 gives the full width again. The absolute value keeps the turn from
    // mirroring the picture.
    if (flipAngle_ != 0) sx *= std::fabs(std::cos(flipAngle_ * std::numbers::pi_v<float> / 180));
    const float sy = scaleY_;
    float cosR = 1, sinR = 0;
    if (rotation_ != 0) {
        // With y up, 90 degrees sends (1, 0) to (0, -1), which is clockwise.
        const float r = rotation_ * std::numbers::pi_v<float> / 180;
        cosR = std::cos(r);
        sinR = std::sin(r);
    }
    // position * rotation (clockwise) * scale * (-anchor)
    Transform2D t{cosR * sx, -sinR * sx, sinR * sy, cosR * sy, position_.x, position_.y};
    const Vec2 anchor = getAnchorPointInPoints();
    // Shifts the result so that the anchor lands exactly on the position. A 100 x 50 node at (300,
    // 200), anchored at its centre and scaled by 2, gets tx = 300 - 2 * 50 = 200 and ty = 200 - 2
    // * 25 = 150, so it covers 200..400 by 150..250. With the anchor ignored, the shift is zero.
    t.tx -= t.a * anchor.x + t.c * anchor.y;
    t.ty -= t.b * anchor.x + t.d * anchor.y;
    return t;
}

Transform2D Node::getNodeToWorldTransform() const {
    Transform2D t = getNodeToParentTransform();
    // Each parent goes on the left, since the product applies its right side first: the point
    // passes through the node, then its parent, up to the root.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

Transform2D Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverse();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    // When a scale of 0 on the way up makes the transform singular, inverse() gives the identity
    // and the world point comes back unchanged.
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Rect Node::getBoundingBox() const {
    const Size& size = getContentSize();
    return transformRect(getNodeToParentTransform(), Rect(0, 0, size.width, size.height));
}

Rect Node::getWorldBoundingBox() const {
    const Size& size = getContentSize();
    return transformRect(getNodeToWorldTransform(), Rect(0, 0, size.width, size.height));
}

// --- appearance ---------------------------------------------------------------------------------

void Node::setOpacity(std::uint8_t opacity) {
    if (opacity == opacity_) return;
    opacity_ = opacity;
    markSceneChanged();
}

std::uint8_t Node::getDisplayedOpacity() const {
    unsigned value = opacity_;
    // Each step rounds down: 128 under a parent of 128 gives 64. The walk stops at 0, which no
    // ancestor can raise.
    for (const Node* p = parent_; p && value; p = p->parent_) value = value * p->opacity_ / 255;
    return static_cast<std::uint8_t>(value);
}

void Node::setColor(const Color3B& color) {
    if (color == color_) return;
    color_ = color;
    markSceneChanged();
}

void Node::setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    markSceneChanged();
}

// --- life cycle ---------------------------------------------------------------------------------

void Node::onEnter() {
    if (running_) return;
    // Set before the children are walked: a child added by a callback meanwhile is not in the
    // snapshot, but insertChild() sees this node running and enters it.
    running_ = true;
    setRunningPhysics(true);
    Director* director = Director::getInstance();
    if (ActionManager* actions = director->getActionManager()) actions->resumeTarget(this);
    for (const RefPtr<Node>& child : snapshot(children_))
        if (child->parent_ == this) child->onEnter();
    markSceneChanged();
}

void Node::onExit() {
    if (!running_) return;
    // The mirror of onEnter(): children leave first, while this node is still running and has its
    // physics body in the world.
    for (const RefPtr<Node>& child : snapshot(children_))
        if (child->parent_ == this) child->onExit();
    Director* director = Director::getInstance();
    if (ActionManager* actions = director->getActionManager()) actions->pauseTarget(this);
    setRunningPhysics(false);
    running_ = false;
    markSceneChanged();
}

void Node::cleanup() {
    Director* director = Director::getInstance();
    // Unlike onExit(), which pauses, this drops actions, listeners and scheduled callbacks for
    // good, for the whole subtree and whether or not it is running.
    if (ActionManager* actions = director->getActionManager()) actions->removeAllActionsFromTarget(this);
    if (EventDispatcher* events = director->getEventDispatcher()) events->removeListenersForTarget(this);
    if (Scheduler* scheduler = director->getScheduler()) scheduler->unscheduleAllForTarget(this);
    for (const RefPtr<Node>& child : snapshot(children_))
        if (child->parent_ == this) child->cleanup();
}

// --- actions and updates ------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    Director* director = Director::getInstance();
    ActionManager* actions = director->getActionManager();
    if (!action || !actions) return nullptr;
    // On a node that is not running the action is added paused; onEnter() resumes it.
    actions->addAction(action, this, !running_);
    director->noteActionTarget(this);
    markSceneChanged();
    return action;
}

void Node::stopAllActions() {
    if (ActionManager* actions = Director::getInstance()->getActionManager())
        actions->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (ActionManager* actions = Director::getInstance()->getActionManager(); actions && action)
        actions->removeAction(action);
}

std::size_t Node::getNumberOfRunningActions() const {
    ActionManager* actions = Director::getInstance()->getActionManager();
    return actions ? actions->getNumberOfRunningActionsInTarget(this) : 0;
}

void Node::scheduleUpdate() {
    Director::getInstance()->getScheduler()->scheduleUpdate(this);
}
void Node::unscheduleUpdate() {
    Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}
bool Node::isUpdateScheduled() const {
    return Director::getInstance()->getScheduler()->isUpdateScheduled(this);
}

void Node::update(float) {}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    // This node is the target, so the callback goes with cleanup() or the destructor; the key lets
    // unschedule() end it alone.
    Director::getInstance()->getScheduler()->schedule(std::move(callback), this, interval, -1, 0, key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    Director::getInstance()->getScheduler()->schedule(std::move(callback), this, 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    Director::getInstance()->getScheduler()->unschedule(key, this);
}

void Node::unscheduleAllCallbacks() {
    Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

// --- physics ------------------------------------------------------------------------------------

void Node::setPhysicsBody(PhysicsBody* body) {
    if (body == physicsBody_) return;
    // The old body has to leave the world while physicsBody_ still names it. When the node is not
    // running, no world is touched, and onEnter() adds the new body later.
    if (running_) setRunningPhysics(false);
    assignRetained(physicsBody_, body);
    if (running_) setRunningPhysics(true);
}

void Node::setRunningPhysics(bool entering) {
    if (!physicsBody_) return;
    Scene* scene = getScene();
    PhysicsWorld* world = scene ? scene->getPhysicsWorld() : nullptr;
    // Without a scene that has a physics world the body just stays with the node.
    if (!world) return;
    if (entering)
        world->addBody(physicsBody_, this);
    else
        world->removeBody(physicsBody_);
}

// --- drawing ------------------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const Transform2D& parentTransform, std::uint8_t parentOpacity) {
    // Hides the whole subtree, as the children are reached only from here.
    if (!visible_) return;
    const Transform2D transform = parentTransform * getNodeToParentTransform();
    const auto opacity = static_cast<std::uint8_t>(unsigned(opacity_) * parentOpacity / 255);
    // The split below relies on this order: children at -1, 0 and 2 are drawn as -1, this node, 0,
    // 2, so negative ones lie behind it.
    sortChildren();
    std::size_t i = 0;
    // Drawing runs no game code, so the list cannot change under this walk.
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i)
        children_[i]->visit(renderer, transform, opacity);
    draw(renderer, transform, opacity);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, transform, opacity);
}

void Node::draw(Renderer&, const Transform2D&, std::uint8_t) {}

}  // namespace felt
