/*
 * Tests who hears touches, keys, the wheel and pointer moves, and in which order. The fixture
 * makes named nodes and touch listeners that append "name:phase" to one log; a test dispatches
 * input directly and compares the log it takes. A touch has to be claimed in its began phase
 * before a listener hears the rest, and swallowing matters only together with a claim. Several
 * tests change nodes or listeners during a dispatch, to pin down what the touch in progress still
 * reaches.
 */
#include "felt/RunningScene.h"
#include "felt/action/Actions.h"
#include "felt/core/Director.h"
#include "felt/event/Event.h"
#include "felt/event/EventDispatcher.h"
#include "felt/event/EventListener.h"
#include "felt/event/Touch.h"
#include "felt/scene/Node.h"
#include "felt/scene/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace felt;

namespace {

class EventFixture : public felt::testing::RunningScene {
protected:
    void SetUp() override {
        // The base comes first, since it provides the director_ used on the next line.
        RunningScene::SetUp();
        dispatcher_ = director_->getEventDispatcher();
    }

    Node* child(Node* parent, const std::string& name, int z = 0) {
        Node* node = Node::create();
        node->setName(name);
        parent->addChild(node, z);
        return node;
    }

    // A listener that logs "<name>:<phase>" and claims touches when `claims`.
    TouchListener* listen(Node* node, const std::string& name, bool claims, bool swallow) {
        // With a null node the listener comes back unregistered, so that the caller can add it
        // with a fixed priority instead.
        auto* listener = TouchListener::create();
        listener->setSwallowTouches(swallow);
        listener->onTouchBegan = [this, name, claims, node](Touch*, Event* event) {
            log_.push_back(name + ":began");
            // Also holds for fixed-priority listeners: they have no node, so both sides are null.
            EXPECT_EQ(event->getCurrentTarget(), node);
            // Decides whether this listener hears the moved, ended or cancelled phases of the same
            // touch.
            return claims;
        };
        listener->onTouchMoved = [this, name](Touch*, Event*) { log_.push_back(name + ":moved"); };
        listener->onTouchEnded = [this, name](Touch*, Event*) { log_.push_back(name + ":ended"); };
        listener->onTouchCancelled = [this, name](Touch*, Event*) { log_.push_back(name + ":cancelled"); };
        if (node)
            dispatcher_->addListener(listener, node);
        return listener;
    }

    // A whole touch: began, one move, ended.
    void tap() {
        // One Touch object serves all three phases, so its id stays the same and the claim made at
        // began is found again.
        Touch touch(0, {10, 10});
        dispatcher_->dispatchTouchBegan(&touch);
        touch.setLocation({12, 10});
        dispatcher_->dispatchTouchMoved(&touch);
        dispatcher_->dispatchTouchEnded(&touch);
    }

    // Empties the log as it returns it, so each check sees only what happened since the one
    // before.
    std::vector<std::string> takeLog() { return std::exchange(log_, {}); }

    EventDispatcher* dispatcher_ = nullptr;
    std::vector<std::string> log_;
};

using Log = std::vector<std::string>;

}  // namespace

TEST_F(EventFixture, TopmostDrawnHearsFirstBetweenFixedPriorities) {
    // Draw order: scene, a, c (same z as a, added later), b1 (z -1 under its parent b), b, b2.
    Node* a = child(scene_, "a");
    // Listeners hear in the reverse of draw order. A child with negative z is drawn before its
    // parent, so b1 hears after b, while b2 at z 0 hears before it.
    Node* b = child(scene_, "b", 1);
    Node* c = child(scene_, "c");
    Node* b1 = child(b, "b1", -1);
    Node* b2 = child(b, "b2");
    // No listener claims, so the swallow flag has no effect and the touch travels through all of
    // them. The scene has no name and logs just ":began".
    for (Node* n : {a, b, c, b1, b2, static_cast<Node*>(scene_)}) listen(n, n->getName(), false, true);
    dispatcher_->addListener(listen(nullptr, "after", false, true), 5);
    // Negative priorities come before the nodes, lowest first (-10, then -5), and positive ones
    // come after them.
    dispatcher_->addListener(listen(nullptr, "before", false, true), -5);
    dispatcher_->addListener(listen(nullptr, "first", false, true), -10);

    Touch touch(0, {1, 1});
    dispatcher_->dispatchTouchBegan(&touch);
    EXPECT_EQ(takeLog(), (Log{"first:began", "before:began", "b2:began", "b:began", "b1:began", "c:began",
                              "a:began", ":began", "after:began"}));

    // Raising a above everything changes the order on the next touch.
    a->setLocalZOrder(2);
    dispatcher_->dispatchTouchBegan(&touch);
    // Index 2 is the first node's entry, because the two negative priorities still take places 0
    // and 1.
    EXPECT_EQ(takeLog()[2], "a:began");
}

TEST_F(EventFixture, ClaimingAndSwallowing) {
    struct Row {
        const char* name;
        bool topClaims, topSwallows, lowClaims;
        Log expected;
    };
    const std::vector<Row> table = {
        {"a swallowing claim hides the touch from below", true, true, true,
         {"top:began", "top:moved", "top:ended"}},
        {"a claim without swallowing lets the one below claim too", true, false, true,
         {"top:began", "low:began", "top:moved", "low:moved", "top:ended", "low:ended"}},
        {"no claim: swallowing does not apply, no moves or ends", false, true, false, {"top:began", "low:began"}},
        {"only the claimer hears the rest of the touch", false, true, true,
         {"top:began", "low:began", "low:moved", "low:ended"}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        // Every row sets up its own pair, so listeners of the previous row must not hear this tap.
        dispatcher_->removeAllListeners();
        Node* low = child(scene_, "low");
        // Has the same z as low but is added later, so it is drawn above and hears first.
        Node* top = child(scene_, "top");
        listen(low, "low", row.lowClaims, true);
        listen(top, "top", row.topClaims, row.topSwallows);
        tap();
        EXPECT_EQ(takeLog(), row.expected);
        low->removeFromParent();
        top->removeFromParent();
    }
}

TEST_F(EventFixture, CancelledEndsTheClaimAndTouchesAreTrackedById) {
    Node* node = child(scene_, "n");
    listen(node, "n", true, true);
    Touch first(1, {0, 0});
    Touch second(2, {5, 5});
    dispatcher_->dispatchTouchBegan(&first);
    // This touch has id 2. The claim held for id 1 must not let the node hear it.
    dispatcher_->dispatchTouchMoved(&second);  // never began: nobody claimed it
    dispatcher_->dispatchTouchCancelled(&first);
    dispatcher_->dispatchTouchEnded(&first);   // over already
    EXPECT_EQ(takeLog(), (Log{"n:began", "n:cancelled"}));
}

TEST_F(EventFixture, HiddenDetachedAndPausedNodesHearNothing) {
    Node* parent = child(scene_, "parent");
    Node* node = child(parent, "node");
    listen(node, "node", true, true);
    Node* detached = Node::create();
    // Owns the node for the whole test, since no parent does. It is therefore silent for being off
    // the scene, not for having been destroyed.
    RefPtr<Node> keep(detached);
    listen(detached, "detached", true, true);

    // Only the parent is hidden; the listening node itself stays visible, so this checks that
    // ancestors count.
    parent->setVisible(false);
    tap();
    EXPECT_TRUE(takeLog().empty());
    parent->setVisible(true);

    // The flag extends the pause to the descendants, which is what silences node here. Resuming
    // needs the same flag to reach it again.
    dispatcher_->pauseTarget(parent, true);
    tap();
    EXPECT_TRUE(takeLog().empty());
    dispatcher_->resumeTarget(parent, true);
    tap();
    EXPECT_EQ(takeLog(), (Log{"node:began", "node:moved", "node:ended"}));

    // Removed with clean-up: its listeners are gone for good, even if it comes back.
    RefPtr<Node> held(node);
    // held keeps the node alive between these two calls, while it has no parent.
    node->removeFromParent();
    parent->addChild(node);
    tap();
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(EventFixture, RegistrationChangesDuringADispatch) {
    Node* top = child(scene_, "top", 2);
    Node* middle = child(scene_, "middle", 1);
    Node* bottom = child(scene_, "bottom");
    listen(middle, "middle", false, true);
    listen(bottom, "bottom", false, true);
    // The top listener adds a listener and removes the middle one while the touch is being
    // delivered: the new one first hears the next touch, the removed one hears nothing more.
    TouchListener* added = nullptr;
    auto* adder = TouchListener::create();
    adder->onTouchBegan = [&](Touch*, Event*) {
        log_.push_back("top:began");
        // Makes the changes on the first touch only; the second tap must find the registrations
        // settled.
        if (!added) {
            added = listen(top, "added", false, true);
            dispatcher_->removeListenersForTarget(middle);
        }
        return false;
    };
    dispatcher_->addListener(adder, top);
    tap();
    EXPECT_EQ(takeLog(), (Log{"top:began", "bottom:began"}));
    tap();
    // Both listeners sit on the same node, and the one registered earlier hears first.
    EXPECT_EQ(takeLog(), (Log{"top:began", "added:began", "bottom:began"}));
}

TEST_F(EventFixture, ListenerRemovingItsOwnNodeDuringTheTouch) {
    // A notice that closes itself when tapped: its node goes with its listener mid-dispatch.
    Node* table = child(scene_, "table");
    // Claims every touch it hears, so any touch that gets past the notice shows up in the log.
    listen(table, "table", true, true);
    Node* notice = child(scene_, "notice", 5);
    auto* listener = TouchListener::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchEnded = [this](Touch*, Event* event) {
        log_.push_back("notice:ended");
        // Cleanup drops the listener while its own callback is still running, so the dispatcher
        // must not lose it halfway through the call.
        event->getCurrentTarget()->removeFromParent();
    };
    dispatcher_->addListener(listener, notice);
    // Keeps the listener alive after its node is gone, so it can still be passed to isRegistered
    // below.
    RefPtr<TouchListener> watch(listener);
    tap();
    EXPECT_EQ(takeLog(), (Log{"notice:ended"}));
    EXPECT_FALSE(dispatcher_->isRegistered(listener));
    tap();
    EXPECT_EQ(takeLog(), (Log{"table:began", "table:moved", "table:ended"}));
}

TEST_F(EventFixture, RemoveSelfTakesTheNodesListenersAlong) {
    Node* notice = child(scene_, "notice");
    RefPtr<TouchListener> listener(listen(notice, "notice", true, true));
    // At 1/60 s a frame, the delay of 0.05 s takes three frames, exactly as many as the loop
    // draws.
    notice->runAction(Sequence::create(DelayTime::create(0.05f), RemoveSelf::create()));
    for (int i = 0; i < 3; ++i) director_->drawFrame(1.0f / 60);
    EXPECT_FALSE(dispatcher_->isRegistered(listener));
}

TEST_F(EventFixture, ATouchTakenOverMidDispatchEndsForTheOtherClaimants) {
    // A scrolling list watches above its rows without swallowing; once the finger drags it takes
    // the touch over: the row hears cancelled and nothing more, the list hears the rest.
    Node* row = child(scene_, "row");
    Node* list = child(scene_, "list", 1);
    listen(row, "row", true, true);
    // Claims without swallowing, so the row below claims the same touch. Both are claimants when
    // the move arrives.
    TouchListener* watch = listen(list, "list", true, false);
    watch->onTouchMoved = [this, watch](Touch* touch, Event*) {
        log_.push_back("list:moved");
        // The second argument names the claimant that keeps the touch. The list lies above and
        // hears the move first, so the row gets cancelled in place of moved.
        dispatcher_->cancelTouch(touch, watch);
    };
    tap();
    // No "row:moved" and no "row:ended": once cancelled, the row has left the touch before its
    // turn comes.
    EXPECT_EQ(takeLog(), (Log{"list:began", "row:began", "list:moved", "row:cancelled", "list:ended"}));
}

TEST_F(EventFixture, KeysReachEveryHearingListener) {
    Node* layer = child(scene_, "layer");
    Node* hidden = child(scene_, "hidden");
    hidden->setVisible(false);
    for (auto [node, name] : {std::pair{layer, "layer"}, std::pair{hidden, "hidden"}}) {
        auto* keys = KeyListener::create();
        // Copied into an ordinary variable because a C++17 lambda cannot capture a structured
        // binding.
        std::string n = name;
        keys->onKeyReleased = [this, n](KeyCode code, Event* event) {
            log_.push_back(n + ":released:" + keyCodeName(code));
            EXPECT_NE(event->getCurrentTarget(), nullptr);
        };
        keys->onKeyPressed = [this, n](KeyCode code, Event*) { log_.push_back(n + ":pressed:" + keyCodeName(code)); };
        dispatcher_->addListener(keys, node);
    }
    // Sets only the release callback, so the press passes it by without an entry.
    auto* global = KeyListener::create();
    global->onKeyReleased = [this](KeyCode code, Event*) { log_.push_back(std::string("global:") + keyCodeName(code)); };
    dispatcher_->addListener(global, 1);

    dispatcher_->dispatchKey(KeyCode::BACK, true);
    dispatcher_->dispatchKey(KeyCode::BACK, false);
    // Keys are not claimed: the layer hears the release and the global listener still hears it
    // afterwards. The hidden node hears neither.
    EXPECT_EQ(takeLog(), (Log{"layer:pressed:back", "layer:released:back", "global:back"}));
}

TEST_F(EventFixture, RepeatedPressesReachOnlyTheListenersThatHearThem) {
    Node* layer = child(scene_, "layer");
    // Leaves the repeat setting at its default, which keeps repeated presses away from it.
    auto* once = KeyListener::create();
    once->onKeyPressed = [this](KeyCode code, Event* event) {
        log_.push_back(std::string("once:") + keyCodeName(code) + (event->isRepeat() ? ":repeat" : ""));
    };
    dispatcher_->addListener(once, layer);
    auto* held = KeyListener::create();
    held->setHearsRepeats(true);
    held->onKeyPressed = [this](KeyCode code, Event* event) {
        log_.push_back(std::string("held:") + keyCodeName(code) + (event->isRepeat() ? ":repeat" : ""));
    };
    held->onKeyReleased = [this](KeyCode code, Event* event) {
        log_.push_back(std::string("held:up:") + keyCodeName(code) + (event->isRepeat() ? ":repeat" : ""));
    };
    dispatcher_->addListener(held, 1);

    dispatcher_->dispatchKey(KeyCode::LEFT, true);
    dispatcher_->dispatchKey(KeyCode::LEFT, true, true);
    // The last argument marks a repeat. Of three presses, once hears the first and held hears all
    // three.
    dispatcher_->dispatchKey(KeyCode::LEFT, true, true);
    dispatcher_->dispatchKey(KeyCode::LEFT, false, true);  // a release never counts as a repeat
    EXPECT_EQ(takeLog(),
              (Log{"once:left", "held:left", "held:left:repeat", "held:left:repeat", "held:up:left"}));
}

TEST_F(EventFixture, TheWheelGoesDownToTheFirstTakerAndStopsAtAModalVeil) {
    // Draw order: list (z 1), then a veil (z 2) of 100 x 100 points at the origin, then a pane (z 3)
    // that never scrolls.
    Node* list = child(scene_, "list", 1);
    Node* veil = child(scene_, "veil", 2);
    Node* pane = child(scene_, "pane", 3);
    veil->setContentSize({100, 100});
    auto wheel = [this](Node* node, const std::string& name, bool takes) {
        auto* listener = MouseListener::create();
        // The return value says whether the wheel was taken. True ends the way down and makes the
        // dispatch return true; false passes the wheel on to the node below.
        listener->onMouseScrolled = [this, name, takes, node](Vec2, Vec2 steps, Event* event) {
            EXPECT_EQ(event->getCurrentTarget(), node);
            log_.push_back(name + ":" + std::to_string(static_cast<int>(steps.y)));
            return takes;
        };
        dispatcher_->addListener(listener, node);
    };
    wheel(list, "list", true);
    wheel(pane, "pane", false);
    // The veil has no mouse listener at all. It stops the wheel only through this swallowing touch
    // listener, and only inside its content size.
    TouchListener* veilTouches = listen(veil, "veil", true, true);

    // Over the veil the list below it is out of reach; the pane above declines.
    EXPECT_FALSE(dispatcher_->dispatchMouseScrolled({50, 50}, {0, 1}));
    EXPECT_EQ(takeLog(), (Log{"pane:1"}));
    // Beside the veil the wheel reaches the list, which takes it.
    EXPECT_TRUE(dispatcher_->dispatchMouseScrolled({150, 50}, {0, -2}));
    EXPECT_EQ(takeLog(), (Log{"pane:-2", "list:-2"}));
    // A veil that lets touches through does not stop the wheel either; nor does one of no size.
    veilTouches->setSwallowTouches(false);
    // Same point as in the first check; only the swallow flag differs, and now the list takes the
    // wheel.
    EXPECT_TRUE(dispatcher_->dispatchMouseScrolled({50, 50}, {0, 1}));
    EXPECT_EQ(takeLog(), (Log{"pane:1", "list:1"}));
    veilTouches->setSwallowTouches(true);
    veil->setContentSize({0, 0});
    // The point lies right on the veil's origin, so the missing size alone has to let the wheel
    // through.
    EXPECT_TRUE(dispatcher_->dispatchMouseScrolled({0, 0}, {0, 1}));
    EXPECT_EQ(takeLog(), (Log{"pane:1", "list:1"}));
    // The veil's touches never heard the wheel.
    for (const std::string& entry : log_) EXPECT_EQ(entry.rfind("veil", 0), std::string::npos);
}

TEST_F(EventFixture, EveryMouseListenerHearsThePointerMove) {
    Node* a = child(scene_, "a");
    Node* hidden = child(scene_, "hidden", 1);
    // Hidden nodes are left out for pointer moves too, so its listener adds no entry.
    hidden->setVisible(false);
    for (Node* node : {a, hidden}) {
        auto* listener = MouseListener::create();
        listener->onMouseMoved = [this, node](Vec2 point, Event*) {
            log_.push_back(node->getName() + ":" + std::to_string(static_cast<int>(point.x)));
        };
        dispatcher_->addListener(listener, node);
    }
    auto* global = MouseListener::create();
    global->onMouseMoved = [this](Vec2, Event*) { log_.push_back("global"); };
    // Priority 0 comes after the nodes of the scene, so "global" is logged last.
    dispatcher_->addListener(global, 0);
    dispatcher_->dispatchMouseMoved({7, 3});
    EXPECT_EQ(takeLog(), (Log{"a:7", "global"}));
}

TEST(KeyCode, NamesRoundTrip) {
    // Every key has a name of its own (recordings write them), the last one included.
    for (int i = 0; i <= static_cast<int>(KeyCode::ALT); ++i) {
        // Relies on the key values running without gaps from 0 to ALT. A key added after ALT would
        // not be checked until the loop's bound is moved.
        const auto code = static_cast<KeyCode>(i);
        // Two keys sharing a name would fail here, as a name can lead back to only one code.
        EXPECT_EQ(keyCodeFromName(keyCodeName(code)), code) << keyCodeName(code);
    }
    // Escape is a key of its own, not the phone's back key.
    EXPECT_EQ(keyCodeFromName("Escape"), KeyCode::ESCAPE);
    EXPECT_NE(KeyCode::ESCAPE, KeyCode::BACK);
    // Upper and lower case do not matter: "back" is the name the key tests above log for this
    // code, and "BACK" finds it too.
    EXPECT_EQ(keyCodeFromName("BACK"), KeyCode::BACK);
    // A shortened name does not match, and like a null pointer it gives UNKNOWN.
    EXPECT_EQ(keyCodeFromName("esc"), KeyCode::UNKNOWN);
    EXPECT_EQ(keyCodeFromName(nullptr), KeyCode::UNKNOWN);
}
