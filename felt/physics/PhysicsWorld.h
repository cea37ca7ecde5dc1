// The rigid-body simulation of one physics scene (owned by that Scene).
//
// Steps are fixed at 1/60 s: step(dt) accumulates the frame's dt and runs as many whole steps as fit
// (at most kMaxStepsPerCall, so a long stall does not freeze the game catching up), then moves every
// simulated node onto its body. The same sequence of calls gives the same result on the same build.
// A node moved by game code between steps takes its body with it.
//
// Space: the world's space is the scene's (world) space in points, y up; bodies are simulated in
// metres at kPointsPerMetre points per metre so that cards (about 100 points) are a few metres.
#pragma once

#include <memory>
#include <vector>

#include "felt/base/Geometry.h"
#include "felt/base/Ref.h"

namespace felt {

class Node;
class PhysicsBody;

class PhysicsWorld {
public:
    static constexpr float kPointsPerMetre = 32.0f;
    static constexpr float kStep = 1.0f / 60.0f;  // seconds
    static constexpr int kMaxStepsPerCall = 8;

    PhysicsWorld();
    ~PhysicsWorld();  // detaches every body (they keep their last state)
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void setGravity(Vec2 pointsPerSecond2);
    Vec2 getGravity() const;

    // Starts simulating `body` for `node` (which may be null for a body without a node): the body is
    // placed where the node is and retained by the world. A body in another world leaves it first.
    // Called by Node when a node with a body enters a physics scene.
    void addBody(PhysicsBody* body, Node* node);
    // Stops simulating `body` and releases it; nothing when it is not in this world. Called by Node
    // on exit and when its body is replaced.
    void removeBody(PhysicsBody* body);
    void removeAllBodies();
    const std::vector<RefPtr<PhysicsBody>>& getBodies() const { return bodies_; }
    // Some dynamic body is still awake: the next step will move something. False once everything
    // has come to rest (the loop may then idle).
    bool hasMovingBodies() const;

    // Advances the simulation by `dt` seconds in fixed steps and moves the nodes.
    void step(float dt);
    // Exactly one fixed step, then the nodes follow (tests and benchmarks).
    void stepOnce();

private:
    struct Impl;
    void pullMovedNodes();
    void pushToNodes();
    // The bridge to the node tree: where a node wants its body, whether game code moved the node
    // since the last step, and moving the node onto its body.
    static Vec2 nodeBodyCentre(const PhysicsBody& body);
    static float nodeBodyRotation(const PhysicsBody& body);
    static bool nodeMoved(const PhysicsBody& body);
    static void pushToNode(PhysicsBody& body);
    static void recordNode(PhysicsBody& body);

    std::unique_ptr<Impl> impl_;
    std::vector<RefPtr<PhysicsBody>> bodies_;  // in the order added: the order of simulation
    float accumulator_ = 0;                    // seconds not yet simulated
    bool walking_ = false;                     // bodies_ is being walked: removals leave a hole
};

}  // namespace felt
