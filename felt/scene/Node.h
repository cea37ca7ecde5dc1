// The scene graph's element: a node has a transform (position, anchor, scale, rotation, flip angle),
// a content size, a colour and an opacity, a tag, a local z-order and children.
//
// Coordinates are points of the design resolution, origin bottom left, y up. A node's position is
// where its anchor point (a fraction of its content size, (0, 0) by default) sits in its parent.
// Rotation is in degrees clockwise. Opacity cascades: a child is drawn with its own opacity times the
// opacities of all its ancestors.
//
// Ownership: a parent retains its children; removing a child releases it. A node retains its
// physics body. Children are kept sorted by local z-order, ties in the order they were added.
// Adding or removing children from inside callbacks (updates, actions, touches, onEnter/onExit) is
// safe, including removing the node itself or its parent: walks hold references while they run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "felt/base/Geometry.h"
#include "felt/base/Ref.h"
#include "felt/render/Redraw.h"
#include "felt/render/Transform2D.h"

namespace felt {

class Action;
class PhysicsBody;
class Renderer;
class Scene;

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    static Node* create();
    ~Node() override;
    virtual bool init();

    // --- tree -----------------------------------------------------------------------------------
    // Adds (and retains) `child`, which must have no parent. A child added to a running node enters
    // at once (onEnter).
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    // Removes and releases `child`; with `cleanup` its actions, listeners and updates stop as well.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // The first child with `tag`, or nullptr.
    Node* getChildByTag(int tag) const;
    // Sorted by local z-order, ties in insertion order.
    const std::vector<Node*>& getChildren() const;
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    // The scene at the root of this node's tree, or nullptr.
    Scene* getScene() const;

    virtual void setTag(int tag) { tag_ = tag; }
    virtual int getTag() const { return tag_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& getName() const { return name_; }
    // Setting a new z-order puts the node after its siblings of the same z-order.
    virtual void setLocalZOrder(int z);
    virtual int getLocalZOrder() const { return localZOrder_; }

    // --- geometry -------------------------------------------------------------------------------
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    virtual const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    // Fractions of the content size: (0, 0) lower left, (0.5, 0.5) centre.
    virtual void setAnchorPoint(const Vec2& anchor);
    virtual const Vec2& getAnchorPoint() const { return anchor_; }
    // The anchor in points of the node's own space (zero when the node ignores its anchor).
    Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& size);
    virtual const Size& getContentSize() const { return contentSize_; }
    virtual void setScale(float scale);
    virtual void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // The x and y scales when they are equal; the x scale otherwise.
    float getScale() const { return scaleX_; }
    virtual float getScaleX() const { return scaleX_; }
    virtual float getScaleY() const { return scaleY_; }
    // Degrees, clockwise.
    virtual void setRotation(float degrees);
    virtual float getRotation() const { return rotation_; }
    // The view's rotation around the node's vertical axis, in degrees (the card flip): drawn as a
    // horizontal squash by |cos angle| around the anchor point.
    virtual void setFlipAngle(float degrees);
    virtual float getFlipAngle() const { return flipAngle_; }
    // Layers ignore their anchor: their position is their lower left corner.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    // The node's rectangle (0, 0, content size) in its parent's space, scale and rotation included.
    virtual Rect getBoundingBox() const;
    // The same rectangle in world space: the smallest upright box around it (the design points of
    // the screen when the scene is not moved).
    Rect getWorldBoundingBox() const;
    Transform2D getNodeToParentTransform() const;
    Transform2D getNodeToWorldTransform() const;
    Transform2D getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;

    // --- appearance -----------------------------------------------------------------------------
    virtual void setOpacity(std::uint8_t opacity);
    virtual std::uint8_t getOpacity() const { return opacity_; }
    // Own opacity times that of every ancestor.
    std::uint8_t getDisplayedOpacity() const;
    // Multiplied with the texture's colours when drawn.
    virtual void setColor(const Color3B& color);
    virtual const Color3B& getColor() const { return color_; }
    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return visible_; }

    // --- life cycle -----------------------------------------------------------------------------
    // True between onEnter and onExit: the node is in the running scene.
    bool isRunning() const { return running_; }
    // Called when the node (or an ancestor) enters the running scene; overrides call the base.
    virtual void onEnter();
    // Called when it leaves; overrides call the base.
    virtual void onExit();
    // Stops the node's actions, listeners and updates, then those of its children.
    virtual void cleanup();

    // --- actions and updates --------------------------------------------------------------------
    // Starts `action` on this node (the action manager retains it); answers it.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    std::size_t getNumberOfRunningActions() const;
    // update(dt) is called once per frame while the node is running.
    void scheduleUpdate();
    void unscheduleUpdate();
    bool isUpdateScheduled() const;
    virtual void update(float dt);
    // Calls `callback` every `interval` seconds (0: every frame) while the node runs, until
    // unschedule(key); a second schedule under the same key replaces the first.
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    // Calls `callback` once after `delay` seconds.
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();

    // --- physics --------------------------------------------------------------------------------
    // Retains `body`; the body joins the physics world of the scene the node runs in.
    void setPhysicsBody(PhysicsBody* body);
    PhysicsBody* getPhysicsBody() const { return physicsBody_; }

    // --- drawing --------------------------------------------------------------------------------
    // Draws the node and its children: children below z-order 0 first, then the node, then the
    // rest. `parentTransform` maps the parent's space to the target's pixels.
    virtual void visit(Renderer& renderer, const Transform2D& parentTransform, std::uint8_t parentOpacity);
    // Draws the node itself; `transform` maps its space to the target's pixels.
    virtual void draw(Renderer& renderer, const Transform2D& transform, std::uint8_t displayedOpacity);

    // Something visible changed since the last drawn frame (any node). The director clears it.
    static void markSceneChanged() { Redraw::request(); }
    static bool takeSceneChanged() { return Redraw::take(); }

protected:
    Node();

    void sortChildren() const;
    void setRunningPhysics(bool entering);

private:
    void insertChild(Node* child, int localZOrder, int tag);
    void detachChild(Node* child, std::size_t index, bool cleanup);


    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;  // retained
    mutable bool childrenSorted_ = true;
    std::uint64_t orderOfArrival_ = 0;
    int tag_ = kInvalidTag;
    std::string name_;
    int localZOrder_ = 0;

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    float flipAngle_ = 0;
    bool ignoreAnchor_ = false;

    std::uint8_t opacity_ = 255;
    Color3B color_;
    bool visible_ = true;
    bool running_ = false;

    PhysicsBody* physicsBody_ = nullptr;  // retained
};

}  // namespace felt
