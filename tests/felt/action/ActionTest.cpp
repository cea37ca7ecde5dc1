/*
 * Runs actions on a scene without a view and checks on which 1/60 s frame they end and what they
 * leave on the node. The fixture supplies a fresh director, a running scene and one child node,
 * and time passes only when a test calls frames(), so the results do not depend on the real clock.
 * A table covers the timing of single and combined actions; the later tests cover card flips,
 * easing curves, and what happens when nodes are removed, stopped, paused or not yet in the scene.
 */
#include "felt/RunningScene.h"
#include "felt/action/ActionManager.h"
#include "felt/action/Actions.h"
#include "felt/core/Director.h"
#include "felt/scene/Node.h"
#include "felt/scene/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace felt;

namespace {

constexpr float kFrame = 1.0f / 60;

// A running scene on the headless director, stepped one 1/60 s frame at a time.
class ActionFixture : public felt::testing::RunningScene {
protected:
    // The base class must run first: it creates the scene the node is added to.
    void SetUp() override {
        RunningScene::SetUp();
        node_ = Node::create();
        scene_->addChild(node_);
    }

    // Hides the base class's frames() to count as well. The counter goes up after the frame is
    // drawn, so a callback running inside frame 5 still sees 4; this is why the table's callbacks
    // log `frame_ + 1`.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            director_->drawFrame(kFrame);
            ++frame_;
        }
    }

    Node* node_ = nullptr;
    int frame_ = 0;
};

// Counts its live instances, to see when the engine really lets go of a node.
struct CountedNode : Node {
    // Shared by all instances and not reset between tests, so a test that reads it sets it to 0
    // first.
    static inline int alive = 0;
    CountedNode() { ++alive; }
    ~CountedNode() override { --alive; }
    static CountedNode* create() { return createAutoreleased(new CountedNode); }
};

struct Timing {
    std::string name;
    std::function<void(Node*)> setup;             // the node's state before the action runs
    std::function<Action*(std::vector<int>&)> make;  // may log frame numbers into the vector
    // The duration times 60, rounded up, and at least 1: 0.07 s is 4.2 frames and ends on frame 5,
    // while an action of 0 s still needs one step.
    int endFrame;                                 // the frame on which the action is done
    std::function<void(Node*)> checkEnd;          // exact values once it is done
    bool logsCall = false;                        // `make` logs the frame its call runs on
};

}  // namespace

TEST_F(ActionFixture, TimingsOnTheFixedClock) {
    const Vec2 target{100, 50};
    std::vector<Timing> table = {
        {"move 0.07 s ends on frame 5 at the target", {},
         [&](auto&) { return MoveTo::create(0.07f, target); }, 5,
         [&](Node* n) { EXPECT_EQ(n->getPosition(), target); }},
        {"move 0.1 s ends on frame 6 despite float rounding", {},
         [&](auto&) { return MoveTo::create(0.1f, target); }, 6,
         [&](Node* n) { EXPECT_EQ(n->getPosition(), target); }},
        {"move-by adds to the start", [](Node* n) { n->setPosition(5, 5); },
         [](auto&) { return MoveBy::create(0.1f, Vec2(10, -20)); }, 6,
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(15, -15)); }},
        {"fade-out 0.15 s", {}, [](auto&) { return FadeOut::create(0.15f); }, 9,
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"fade-in 0.35 s from transparent", [](Node* n) { n->setOpacity(0); },
         [](auto&) { return FadeIn::create(0.35f); }, 21, [](Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
        {"tint lasting 0 s finishes in the next step", {},
         [](auto&) { return TintTo::create(0, 179, 229, 252); }, 1,
         [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(179, 229, 252)); }},
        {"tint 0.1 s back to white", [](Node* n) { n->setColor({180, 180, 180}); },
         [](auto&) { return TintTo::create(0.1f, Color3B::white()); }, 6,
         [](Node* n) { EXPECT_EQ(n->getColor(), Color3B::white()); }},
        {"scale 0.05 s on both axes", {}, [](auto&) { return ScaleTo::create(0.05f, 1.1f); }, 3,
         [](Node* n) {
             EXPECT_EQ(n->getScaleX(), 1.1f);
             EXPECT_EQ(n->getScaleY(), 1.1f);
         }},
        {"call alone runs in the next step", {},
         [this](std::vector<int>& log) { return CallFunc::create([&log, this] { log.push_back(frame_ + 1); }); }, 1,
         {}, true},
        {"sequence: the call runs on the frame the move ends", {},
         [&, this](std::vector<int>& log) {
             // The call takes no frame of its own: it runs in the step that completes the move, so
             // both the end and the logged frame are 5.
             return Sequence::create(MoveTo::create(0.07f, target),
                                     CallFunc::create([&log, this] { log.push_back(frame_ + 1); }));
         },
         5, [&](Node* n) { EXPECT_EQ(n->getPosition(), target); }, true},
        {"sequence hands on the leftover: two 0.07 s moves end on frame 9, not 10", {},
         [](auto&) { return Sequence::create(MoveTo::create(0.07f, Vec2(10, 0)), MoveTo::create(0.07f, Vec2(20, 0))); },
         9, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(20, 0)); }},
        {"deal: delay, show, move", [](Node* n) { n->setOpacity(0); },
         [](auto&) {
             // 0.1 s and 0.1 s make 6 + 6 frames; the call between them adds none.
             return Sequence::create(DelayTime::create(0.1f), CallFunc::create([] {}), MoveTo::create(0.1f, Vec2(320, 468)));
         },
         12,
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(320, 468)); }},
        {"pulse of four 0.2 s scales ends at the card scale", {},
         [](auto&) {
             // Four times 12 frames make 48. The scale is compared exactly, so the last step has
             // to set the end value itself and not an interpolated one close to it.
             return Sequence::create(ScaleTo::create(0.2f, 1.25f), ScaleTo::create(0.2f, 0.97f, 0.97f),
                                     ScaleTo::create(0.2f, 1.25f), ScaleTo::create(0.2f, 0.97f, 0.97f));
         },
         48, [](Node* n) { EXPECT_EQ(n->getScaleX(), 0.97f); }},
        {"back-out glide ends exactly at the target", {},
         [&](auto&) { return EaseBackOut::create(MoveTo::create(0.2f, target)); }, 12,
         [&](Node* n) { EXPECT_EQ(n->getPosition(), target); }},
        {"bounce-out drop ends exactly at the target", {},
         [&](auto&) { return EaseBounceOut::create(MoveTo::create(1.2f, target)); }, 72,
         [&](Node* n) { EXPECT_EQ(n->getPosition(), target); }},
        {"spawn ends with its longest action", {},
         [&](auto&) { return Spawn::create(MoveTo::create(0.1f, target), FadeOut::create(0.05f)); }, 6,
         [&](Node* n) {
             EXPECT_EQ(n->getPosition(), target);
             EXPECT_EQ(n->getOpacity(), 0);
         }},
        {"repeat three 0.05 s delays", {}, [](auto&) { return Repeat::create(DelayTime::create(0.05f), 3); }, 9, {}},
        {"fade-out then remove-self", {},
         [](auto&) { return Sequence::create(FadeOut::create(0.15f), RemoveSelf::create()); }, 9,
         [](Node* n) { EXPECT_EQ(n->getParent(), nullptr); }},
    };

    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        // The rows share one test, so the fixture is rebuilt by hand for each. The framework has
        // already called SetUp once and calls TearDown once more after the loop, so both must bear
        // being repeated, including destroying a director that is already gone.
        SetUp();
        {
            // The inner block ends this hold before TearDown destroys the director.
            RefPtr<Node> node(node_);  // kept past a removal to look at it
            if (row.setup) row.setup(node);
            std::vector<int> log;
            node->runAction(row.make(log));
            // Looking one frame before the end and again on it pins the end from both sides. For
            // an end on frame 1 this draws nothing, and the check below sees the action just
            // started.
            frames(row.endFrame - 1);
            EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << "ended early";
            frames(1);
            EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << "still running";
            if (row.logsCall) {
                // Comparing the whole vector also shows that the call ran exactly once.
                EXPECT_EQ(log, std::vector<int>{row.endFrame});
            }
            if (row.checkEnd) row.checkEnd(node);
        }
        TearDown();
        // Without this, the frames logged by the next row would go on from this row's count.
        frame_ = 0;
    }
}

TEST_F(ActionFixture, CardFlipHalves) {
    // Face up: 0 -> 90 in 0.02 s, the picture changes, then 270 -> 360 in 0.02 s.
    std::vector<float> angles;
    bool faceShown = false;
    // OrbitTurn takes a duration, a start angle and the angle to add. One frame is 0.8333 of 0.02
    // s, so the first frame shows 0.8333 * 90 = 75 degrees and the second completes the half.
    node_->runAction(Sequence::create(OrbitTurn::create(0.02f, 0, 90), CallFunc::create([&] {
        faceShown = true;
        // Run as a new action on the node, not as a further step of the outer sequence, so the
        // time left over in frame 2 is not handed on. Frame 3 shows 270 + 75 = 345 and frame 4
        // ends at 360.
        node_->runAction(Sequence::create(OrbitTurn::create(0.02f, 270, 90), CallFunc::create([] {})));
    })));
    for (int i = 0; i < 5; ++i) {
        frames(1);
        angles.push_back(node_->getFlipAngle());
    }
    EXPECT_TRUE(faceShown);
    ASSERT_EQ(angles.size(), 5u);
    EXPECT_FLOAT_EQ(angles[0], 75);   // 1/60 s of 0.02 s
    EXPECT_EQ(angles[1], 90);         // first half ends exactly edge-on
    EXPECT_FLOAT_EQ(angles[2], 345);  // second half started by the call, stepped from the next frame
    EXPECT_EQ(angles[3], 360);
    EXPECT_EQ(angles[4], 360);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

TEST(Easing, ShapesAndEnds) {
    struct Row {
        const char* name;
        EaseTween* ease;
    };
    // The delay is only there to be wrapped; the curves are called directly and no action runs.
    // The RefPtrs keep both actions alive through the drain at the end.
    RefPtr<EaseTween> back(EaseBackOut::create(DelayTime::create(1)));
    RefPtr<EaseTween> bounce(EaseBounceOut::create(DelayTime::create(1)));
    for (const Row& row : {Row{"back-out", back.get()}, Row{"bounce-out", bounce.get()}}) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.ease->ease(0), 0.0f);
        EXPECT_EQ(row.ease->ease(1), 1.0f);
    }
    float peak = 0;
    for (int i = 0; i <= 100; ++i) peak = std::max(peak, back->ease(i / 100.0f));
    EXPECT_NEAR(peak, 1.1f, 0.01f);  // a small overshoot
    // The bounce may reach the target but not pass it, unlike the back-out curve above.
    for (int i = 0; i <= 100; ++i) EXPECT_LE(bounce->ease(i / 100.0f), 1.0f + 1e-6f);
    EXPECT_NEAR(bounce->ease(1 / 2.75f), 1.0f, 1e-5f);  // first touch of the floor
    EXPECT_NEAR(bounce->ease(1.5f / 2.75f), 0.75f, 1e-5f);  // top of the first bounce
    AutoreleasePool::shared().drain();  // no frame runs here to drain it
}

TEST_F(ActionFixture, RemoveSelfLetsGoOfTheNodeAndStopsItsOtherActions) {
    CountedNode::alive = 0;
    // A bare pointer on purpose: a RefPtr would keep the card alive. It dangles once the frames
    // have run, so only the counter is read afterwards.
    auto* card = CountedNode::create();
    scene_->addChild(card);
    // Lasts 10 s and so is far from done when the removal comes on frame 9 (0.15 s); anything
    // still holding the card for this move would keep the counter at 1.
    card->runAction(MoveTo::create(10, Vec2(500, 500)));
    card->runAction(Sequence::create(FadeOut::create(0.15f), RemoveSelf::create()));
    frames(9);
    EXPECT_EQ(CountedNode::alive, 0);
    EXPECT_EQ(scene_->getChildrenCount(), 1u);  // node_ only
}

TEST_F(ActionFixture, CallbacksChangingActionsDuringTheWalk) {
    // A callback may remove its own node, stop another node's actions, stop its own sequence and
    // start new actions; the walk goes on undisturbed and the changes take effect as documented.
    CountedNode::alive = 0;
    auto* self = CountedNode::create();
    Node* other = Node::create();
    Node* late = Node::create();
    scene_->addChild(self);
    scene_->addChild(other);
    scene_->addChild(late);
    bool afterStop = false;

    // This action is added first and so runs first in the walk, before `other` has had its step.
    self->runAction(Sequence::create(CallFunc::create([&] {
        other->stopAllActions();
        // Lasts exactly one frame, so the next frame alone must bring the node to x = 1.
        late->runAction(MoveBy::create(kFrame, Vec2(1, 0)));
        self->removeFromParent();
    })));
    other->runAction(MoveTo::create(1, Vec2(100, 0)));         // added after: gets no step
    // The second call has no delay before it, so only the stop made by the first keeps it from
    // running.
    node_->runAction(Sequence::create(CallFunc::create([&] { node_->stopAllActions(); }),
                                      CallFunc::create([&] { afterStop = true; })));
    frames(1);
    EXPECT_EQ(CountedNode::alive, 0);
    EXPECT_EQ(other->getPosition(), Vec2(0, 0));
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(afterStop);  // the sequence was stopped by its own call
    EXPECT_EQ(late->getPosition(), Vec2(0, 0));  // started during the walk: first step next frame
    EXPECT_EQ(late->getNumberOfRunningActions(), 1u);
    frames(1);
    EXPECT_EQ(late->getPosition(), Vec2(1, 0));
}

TEST_F(ActionFixture, PausedTargetsWaitAndDetachedNodesStartOnEntering) {
    Node* detached = Node::create();
    // The node has no parent yet; without this hold it could be freed when the autorelease pool is
    // drained.
    RefPtr<Node> keep(detached);
    detached->runAction(MoveTo::create(0.05f, Vec2(30, 0)));  // not running: starts paused
    // More than the 3 frames the move needs, so a move that was not waiting would have finished
    // here.
    frames(5);
    EXPECT_EQ(detached->getPosition(), Vec2(0, 0));
    EXPECT_EQ(detached->getNumberOfRunningActions(), 1u);
    scene_->addChild(detached);
    // 0.05 s is 3 frames, counted from entering the scene: the frames spent waiting outside
    // neither shorten the move nor make it jump.
    frames(3);
    EXPECT_EQ(detached->getPosition(), Vec2(30, 0));

    node_->runAction(RepeatForever::create(MoveBy::create(0.05f, Vec2(1, 0))));
    ActionManager* manager = director_->getActionManager();
    manager->pauseTarget(node_);
    node_->runAction(FadeOut::create(0.05f));  // joins a paused target: waits as well
    // The detached node's move has ended by now, so the total of 2 is the repeat and the fade on
    // `node_`, both waiting.
    EXPECT_EQ(manager->getNumberOfActiveActions(), 0u);
    EXPECT_EQ(manager->getNumberOfActions(), 2u);
    frames(10);
    EXPECT_EQ(node_->getPosition(), Vec2(0, 0));
    EXPECT_EQ(node_->getOpacity(), 255);
    manager->resumeTarget(node_);
    frames(30);  // 0.5 s: ten turns of the repeated move
    // Ten turns of 1 each; the tolerance allows for float error adding up over the repeated moves.
    EXPECT_NEAR(node_->getPosition().x, 10, 1e-3);
    EXPECT_EQ(node_->getOpacity(), 0);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 1u);  // the repeat goes on
}
