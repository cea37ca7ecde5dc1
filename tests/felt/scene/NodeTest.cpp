/*
 * Checks how nodes are ordered, placed, faded, entered, left and updated. The tests build small
 * trees under the fixture's running scene and move time on by hand, drawing frames of 1/60 s, so
 * updates, timers and actions run at known steps. Geometry is compared with boxes and points
 * worked out by hand. Where callbacks tear down the tree they are called from, a logging node
 * records the order of events up to its own deletion.
 */
#include "felt/scene/Node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "felt/RunningScene.h"
#include "felt/action/Actions.h"
#include "felt/core/Director.h"
#include "felt/core/Scheduler.h"
#include "felt/scene/Layer.h"
#include "felt/scene/Scene.h"

using namespace felt;

namespace {

using NodeTest = felt::testing::RunningScene;

// Lists the children in the order the parent holds them. The sorting test uses the insertion
// number as the tag, so the result reads directly as a permutation.
std::vector<int> tagsOf(const Node* parent) {
    std::vector<int> tags;
    for (const Node* child : parent->getChildren()) tags.push_back(child->getTag());
    return tags;
}

// Positions go through float sines and cosines, so an exact comparison would fail on rounding.
void expectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

// By z-order: -1 holds tag 3, 0 holds tags 1 and 4, 1 holds tags 0 and 2. Within each group the
// earlier insertion comes first, which gives 3, 1, 4, 0, 2.
TEST_F(NodeTest, ChildrenSortByZOrderKeepingInsertionOrderForTies) {
    Node* parent = Node::create();
    const int zs[] = {1, 0, 1, -1, 0};
    for (int i = 0; i < 5; ++i) parent->addChild(Node::create(), zs[i], i);
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{3, 1, 4, 0, 2}));

    // A changed z-order puts the child after the siblings that already had it.
    parent->getChildByTag(4)->setLocalZOrder(1);
    // Tag 4 left z-order 0 and joined 1, where it stands last, behind 0 and 2, although its
    // insertion order has not changed relative to them.
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{3, 1, 0, 2, 4}));
    // Setting the same z-order again moves nothing.
    parent->getChildByTag(0)->setLocalZOrder(1);
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{3, 1, 0, 2, 4}));

    EXPECT_EQ(parent->getChildByTag(Node::kInvalidTag), nullptr);
    EXPECT_EQ(parent->getChildByTag(99), nullptr);
}

TEST_F(NodeTest, BoundingBoxInParentSpace) {
    struct Case {
        Vec2 anchor;
        Vec2 position;
        float scaleX, scaleY, rotation;
        Rect expected;
    };
    // The expected boxes follow from the 100 x 50 content size. In the second case the scale makes
    // it 200 x 100, and the centre anchor at (200, 300) puts the lower left corner at (200 - 100,
    // 300 - 50) = (100, 250).
    const Case cases[] = {
        {{0, 0}, {10, 20}, 1, 1, 0, {10, 20, 100, 50}},
        {{0.5f, 0.5f}, {200, 300}, 2, 2, 0, {100, 250, 200, 100}},
        {{1, 0}, {100, 0}, 0.5f, 2, 0, {50, 0, 50, 100}},
        {{0.5f, 0.5f}, {0, 0}, -1, 1, 0, {-50, -25, 100, 50}},  // mirrored: the same box
        {{0, 0}, {0, 0}, 1, 1, 90, {0, -100, 50, 100}},         // clockwise: the width points down
    };
    for (const Case& c : cases) {
        Node* node = Node::create();
        node->setContentSize({100, 50});
        node->setAnchorPoint(c.anchor);
        node->setPosition(c.position);
        node->setScale(c.scaleX, c.scaleY);
        node->setRotation(c.rotation);
        const Rect box = node->getBoundingBox();
        EXPECT_NEAR(box.origin.x, c.expected.origin.x, 1e-3f) << c.rotation << " " << c.scaleX;
        EXPECT_NEAR(box.origin.y, c.expected.origin.y, 1e-3f) << c.rotation << " " << c.scaleX;
        EXPECT_NEAR(box.size.width, c.expected.size.width, 1e-3f);
        EXPECT_NEAR(box.size.height, c.expected.size.height, 1e-3f);
    }

    // A layer's position is its lower left corner, whatever its anchor.
    Layer* layer = Layer::create();
    layer->setAnchorPoint({0.5f, 0.5f});
    layer->setPosition(5, 7);
    // If the anchor counted, the box would start at (5 - 320, 7 - 480) = (-315, -473).
    EXPECT_EQ(layer->getBoundingBox(), Rect(5, 7, 640, 960));
}

TEST_F(NodeTest, NodeAndWorldSpaceConvertBothWays) {
    Node* outer = Node::create();
    outer->setPosition(100, 100);
    outer->setScale(2);
    Node* inner = Node::create();
    inner->setContentSize({40, 20});
    inner->setAnchorPoint({0.5f, 0.5f});
    inner->setPosition(10, 10);
    outer->addChild(inner);
    scene_->addChild(outer);

    // The anchor (20, 10) sits at (10, 10) in outer, which is (120, 120) in the world.
    expectNear(inner->convertToWorldSpace({20, 10}), {120, 120});
    // The corner lies (-20, -10) from the anchor, so at (-10, 0) in outer. Doubled and moved by
    // outer's position, that is (80, 100).
    expectNear(inner->convertToWorldSpace({0, 0}), {80, 100});
    expectNear(inner->convertToNodeSpace({120, 120}), {20, 10});

    // Uneven scale under two rotations has no handy expected numbers, so just the round trip is
    // checked: converting out and back must return the same point, also for one outside the node's
    // own box.
    inner->setRotation(30);
    inner->setScale(1.5f, 0.75f);
    outer->setRotation(-45);
    for (Vec2 p : {Vec2(0, 0), Vec2(40, 20), Vec2(-13.5f, 7.25f)})
        expectNear(inner->convertToNodeSpace(inner->convertToWorldSpace(p)), p);
}

TEST_F(NodeTest, WorldBoundingBoxIsTheUprightBoxAroundTheNodeInTheWorld) {
    Node* outer = Node::create();
    outer->setPosition(100, 100);
    outer->setScale(2);
    Node* inner = Node::create();
    inner->setContentSize({40, 20});
    inner->setPosition(10, 10);
    outer->addChild(inner);
    scene_->addChild(outer);
    const Rect box = inner->getWorldBoundingBox();
    // The default anchor is the lower left corner, so inner's position is the corner itself: (10,
    // 10) doubled and moved by 100 gives (120, 120), and 40 x 20 doubles to 80 x 40.
    expectNear(box.origin, {120, 120});
    expectNear(Vec2(box.size.width, box.size.height), {80, 40});
    inner->setRotation(90);  // a quarter turn: the box is 40 wide and 80 high, about the same corner
    const Rect turned = inner->getWorldBoundingBox();
    // Compares the size alone, because the origin moves: turned clockwise, the box hangs below the
    // corner.
    expectNear(Vec2(turned.size.width, turned.size.height), {40, 80});
}

#ifndef NDEBUG
// The checks exist in debug builds, hence the guard around this test. EXPECT_DEATH runs its
// statement in a child process, so the tree here stays as it was and the second line's thread
// never starts in this one.
TEST_F(NodeTest, MisuseStopsADebugBuild) {
    Node* child = Node::create();
    scene_->addChild(child);
    EXPECT_DEATH(Layer::create()->addChild(child), "a node is added to a second parent");
    EXPECT_DEATH(std::thread([] { Node::create()->addChild(Node::create()); }).join(), "game thread only");
}
#endif

TEST_F(NodeTest, OpacityCascadesToDescendants) {
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    a->addChild(b);
    b->addChild(c);
    a->setOpacity(128);
    b->setOpacity(128);
    EXPECT_EQ(c->getOpacity(), 255);
    // Each ancestor scales the value by its opacity over 255: 255 becomes 128 under b, and 128 *
    // 128 / 255 = 64.25 under a, shown as 64. The node's own opacity stays 255.
    EXPECT_EQ(c->getDisplayedOpacity(), 64);
    a->setOpacity(0);
    EXPECT_EQ(c->getDisplayedOpacity(), 0);
}

// Writes its name and each event to a log shared by several nodes, so the order between them can
// be compared. The log is held by reference and written to even from the destructor, so it must
// outlive the nodes.
class Recorder : public Node {
public:
    static Recorder* create(std::vector<std::string>& log, std::string name) {
        auto* node = new Recorder(log, std::move(name));
        node->autorelease();
        return node;
    }
    ~Recorder() override { log_.push_back(name_ + ":deleted"); }
    // Logs before calling the base, which enters the children; that way a parent's line comes
    // ahead of theirs. onExit does the same.
    void onEnter() override {
        log_.push_back(name_ + ":enter");
        Node::onEnter();
    }
    void onExit() override {
        log_.push_back(name_ + ":exit");
        Node::onExit();
    }
    void update(float) override {
        log_.push_back(name_ + ":update");
        // Called last, after the line is logged, because the callback may remove this very node.
        // The function is a member, so the node must stay alive until the call returns.
        if (onUpdate) onUpdate();
    }
    std::function<void()> onUpdate;

private:
    Recorder(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    std::vector<std::string>& log_;
    std::string name_;
};

TEST_F(NodeTest, CallbackMayRemoveItsNodeAndTheParentDuringTheWalk) {
    std::vector<std::string> log;
    Recorder* parent = Recorder::create(log, "parent");
    Recorder* child = Recorder::create(log, "child");
    Recorder* sibling = Recorder::create(log, "sibling");
    parent->addChild(child);
    parent->addChild(sibling);
    scene_->addChild(parent);
    child->scheduleUpdate();
    sibling->scheduleUpdate();
    child->onUpdate = [child, parent] {
        child->removeFromParent();
        parent->removeFromParent();
    };
    // In the first frame the child's update removes both itself and the parent while the scheduler
    // is still walking its list, with the sibling next in line. The second frame would show an
    // update that still reaches a removed node.
    director_->drawFrame(1.0f / 60);
    director_->drawFrame(1.0f / 60);
    // The sibling left in the same walk: it gets no update after its exit. All three are gone.
    ASSERT_EQ(log.size(), 10u);
    // The ten entries are three enters, one update, three exits and three deletions. The first
    // seven have a fixed order; the deletions may come in any order, so they are just searched
    // for.
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 7),
              (std::vector<std::string>{"parent:enter", "child:enter", "sibling:enter", "child:update",
                                        "child:exit", "parent:exit", "sibling:exit"}));
    for (const char* gone : {"child:deleted", "parent:deleted", "sibling:deleted"})
        EXPECT_NE(std::find(log.begin(), log.end(), gone), log.end()) << gone;
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

TEST_F(NodeTest, ActionCallbackMayRemoveItsNodeAndTheParent) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene_->addChild(parent);
    bool ran = false;
    // The delay of 0.02 s outlasts one frame of 1/60 s, so the callback runs from inside a later
    // step of the sequence. The move behind it must not be carried on for a node that has been
    // removed.
    child->runAction(Sequence::create(DelayTime::create(0.02f), CallFunc::create([&] {
                                          ran = true;
                                          child->removeFromParent();
                                          parent->removeFromParent();
                                      }),
                                      MoveBy::create(1, {10, 0})));
    for (int i = 0; i < 4; ++i) director_->drawFrame(1.0f / 60);
    EXPECT_TRUE(ran);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

TEST_F(NodeTest, EnterExitAndCleanupFollowTheRunningScene) {
    Node* node = Node::create();
    Node* child = Node::create();
    node->addChild(child);
    EXPECT_FALSE(child->isRunning());
    scene_->addChild(node);
    EXPECT_TRUE(child->isRunning());

    child->runAction(MoveBy::create(1, {10, 0}));
    child->scheduleUpdate();
    // Leaving without clean-up pauses the child's action and update but keeps them registered, so
    // that the node can be added again and go on. The removal below, with clean-up, drops both,
    // and for the child as well as for the node itself.
    node->removeFromParentAndCleanup(false);
    EXPECT_FALSE(child->isRunning());
    EXPECT_EQ(child->getNumberOfRunningActions(), 1u);  // paused, not gone
    EXPECT_TRUE(child->isUpdateScheduled());

    scene_->addChild(node);
    node->removeFromParent();  // with clean-up
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(child->isUpdateScheduled());
}

TEST_F(NodeTest, UpdatesRunOnlyWhileRunningAndTimersFireOnTime) {
    int updates = 0;
    std::vector<int> fired;
    int frame = 0;
    struct Counter : Node {
        int* count;
        void update(float) override { ++*count; }
    };
    auto* counter = new Counter;
    counter->count = &updates;
    // `hold` takes its own reference before the one from `new` is given up; the other way round
    // the release would delete the node. It keeps the counter alive while it has no parent and a
    // frame runs.
    RefPtr<Counter> hold(counter);
    counter->release();
    // Scheduled before the node is in a scene: the request is kept but must not fire until the
    // node is running.
    counter->scheduleUpdate();
    director_->drawFrame(1.0f / 60);
    EXPECT_EQ(updates, 0);  // not in a scene yet
    scene_->addChild(counter);
    Node* node = Node::create();
    scene_->addChild(node);
    // `frame` is captured by reference and is also the loop's variable below, so what is recorded
    // is the number of the frame in which the timer fired.
    node->scheduleOnce([&](float) { fired.push_back(frame); }, 0.1f, "once");
    for (frame = 1; frame <= 10; ++frame) director_->drawFrame(1.0f / 60);
    EXPECT_EQ(updates, 10);
    // Six frames of 1/60 s reach 0.1 s.
    EXPECT_EQ(fired, (std::vector<int>{6}));
    // A one-shot timer takes itself off the scheduler once it has fired.
    EXPECT_FALSE(director_->getScheduler()->isScheduled("once", node));
}

}  // namespace
