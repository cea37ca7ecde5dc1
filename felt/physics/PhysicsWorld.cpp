#include "felt/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "felt/physics/PhysicsBody.h"
#include "felt/scene/Node.h"

namespace felt {

namespace {

constexpr float kPpm = PhysicsWorld::kPointsPerMetre;
constexpr float kDegPerRad = 57.29577951308232f;
constexpr float kMinHalfExtent = 0.01f;  // metres; Box2D cannot simulate a box without area
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

// Box2D mixes restitution by the larger of the two; the game wants the product, so that a fully
// elastic card still loses height on an inelastic floor and comes to rest.
class RestitutionByProduct final : public b2ContactListener {
public:
    void PreSolve(b2Contact* contact, const b2Manifold*) override {
        contact->SetRestitution(contact->GetFixtureA()->GetRestitution() *
                                contact->GetFixtureB()->GetRestitution());
    }
};

}  // namespace

struct PhysicsWorld::Impl {
    b2World world{b2Vec2(0, 0)};
    RestitutionByProduct listener;

    Impl() { world.SetContactListener(&listener); }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() { removeAllBodies(); }

void PhysicsWorld::setGravity(Vec2 g) { impl_->world.SetGravity({g.x / kPpm, g.y / kPpm}); }

Vec2 PhysicsWorld::getGravity() const {
    const b2Vec2 g = impl_->world.GetGravity();
    return {g.x * kPpm, g.y * kPpm};
}

void PhysicsWorld::addBody(PhysicsBody* body, Node* node) {
    if (!body) return;
    if (body->world_) body->world_->removeBody(body);

    body->node_ = node;
    body->world_ = this;
    if (node) {
        // The node decides where the body starts.
        body->position_ = nodeBodyCentre(*body);
        body->rotation_ = nodeBodyRotation(*body);
    }

    b2BodyDef def;
    def.type = body->dynamic_ ? b2_dynamicBody : b2_staticBody;
    def.position.Set(body->position_.x / kPpm, body->position_.y / kPpm);
    def.angle = -body->rotation_ / kDegPerRad;
    def.linearVelocity.Set(body->velocity_.x / kPpm, body->velocity_.y / kPpm);
    def.angularVelocity = -body->angularVelocity_ / kDegPerRad;
    def.fixedRotation = !body->rotationEnabled_;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(body);
    b2Body* b = impl_->world.CreateBody(&def);

    b2PolygonShape box;
    box.SetAsBox(std::max(body->size_.width / 2 / kPpm, kMinHalfExtent),
                 std::max(body->size_.height / 2 / kPpm, kMinHalfExtent));
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.density = body->material_.density;
    fixture.friction = body->material_.friction;
    fixture.restitution = body->material_.restitution;
    b->CreateFixture(&fixture);
    body->body_ = b;

    bodies_.emplace_back(body);
    if (node) recordNode(*body);
}

void PhysicsWorld::removeBody(PhysicsBody* body) {
    if (!body || body->world_ != this) return;
    // Keep the last state, so that a body that joins a world again carries on from it.
    body->position_ = body->getPosition();
    body->rotation_ = body->getRotation();
    body->velocity_ = body->getVelocity();
    body->angularVelocity_ = body->getAngularVelocity();
    impl_->world.DestroyBody(body->body_);
    body->body_ = nullptr;
    body->world_ = nullptr;
    body->node_ = nullptr;

    auto it = std::find(bodies_.begin(), bodies_.end(), body);
    if (it == bodies_.end()) return;
    if (walking_) {
        it->reset();  // compacted after the walk
    } else {
        bodies_.erase(it);
    }
}

void PhysicsWorld::removeAllBodies() {
    while (!bodies_.empty()) {
        RefPtr<PhysicsBody> last = bodies_.back();
        if (last) {
            removeBody(last.get());
        } else {
            bodies_.pop_back();
        }
    }
}

bool PhysicsWorld::hasMovingBodies() const {
    for (const auto& body : bodies_)
        if (body && body->dynamic_ && body->body_->IsAwake()) return true;
    return false;
}

void PhysicsWorld::step(float dt) {
    if (!(dt > 0)) return;
    accumulator_ += dt;
    int steps = 0;
    // A frame of exactly 1/60 s must give exactly one step despite rounding.
    while (accumulator_ >= kStep - 1e-6f && steps < kMaxStepsPerCall) {
        accumulator_ = std::max(0.0f, accumulator_ - kStep);
        ++steps;
    }
    if (steps == kMaxStepsPerCall) accumulator_ = 0;  // drop what a stall left over
    if (steps == 0) return;

    pullMovedNodes();
    for (int i = 0; i < steps; ++i)
        impl_->world.Step(kStep, kVelocityIterations, kPositionIterations);
    pushToNodes();
}

void PhysicsWorld::stepOnce() {
    pullMovedNodes();
    impl_->world.Step(kStep, kVelocityIterations, kPositionIterations);
    pushToNodes();
}

void PhysicsWorld::pullMovedNodes() {
    for (const auto& body : bodies_)
        if (body && body->node_ && nodeMoved(*body)) {
            const Vec2 centre = nodeBodyCentre(*body);
            body->body_->SetTransform({centre.x / kPpm, centre.y / kPpm}, -nodeBodyRotation(*body) / kDegPerRad);
            body->body_->SetAwake(true);
            recordNode(*body);
        }
}

void PhysicsWorld::pushToNodes() {
    walking_ = true;
    // Index walk: moving a node may run code that adds or removes bodies.
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        PhysicsBody* body = bodies_[i].get();
        if (body && body->node_ && body->body_->IsAwake()) pushToNode(*body);
    }
    walking_ = false;
    std::erase_if(bodies_, [](const RefPtr<PhysicsBody>& b) { return !b; });
}

// --- node glue ------------------------------------------------------------------------------------
// The body's centre is the node's content centre moved by the body's offset, both in the node's
// space. Rotations add up along the ancestors (parents are not expected to be skewed).

namespace {

float worldRotation(const Node* node) {
    float degrees = 0;
    for (; node; node = node->getParent()) degrees += node->getRotation();
    return degrees;
}

Vec2 bodyPointInNode(const PhysicsBody& body) {
    const Size& size = body.getNode()->getContentSize();
    return Vec2(size.width / 2, size.height / 2) + body.getOffset();
}

}  // namespace

Vec2 PhysicsWorld::nodeBodyCentre(const PhysicsBody& body) {
    return body.node_->convertToWorldSpace(bodyPointInNode(body));
}

float PhysicsWorld::nodeBodyRotation(const PhysicsBody& body) { return worldRotation(body.node_); }

bool PhysicsWorld::nodeMoved(const PhysicsBody& body) {
    return body.node_->getPosition() != body.syncedNodePosition_ ||
           body.node_->getRotation() != body.syncedNodeRotation_;
}

void PhysicsWorld::pushToNode(PhysicsBody& body) {
    Node* node = body.node_;
    Node* parent = node->getParent();
    const Vec2 centre = body.getPosition();
    node->setRotation(body.getRotation() - worldRotation(parent));
    // Where the body's point of the node lies now, rotation applied; shift the node onto the body.
    const Vec2 target = parent ? parent->convertToNodeSpace(centre) : centre;
    const Vec2 now = node->getNodeToParentTransform().apply(bodyPointInNode(body));
    node->setPosition(node->getPosition() + (target - now));
    body.syncedNodePosition_ = node->getPosition();
    body.syncedNodeRotation_ = node->getRotation();
}

void PhysicsWorld::recordNode(PhysicsBody& body) {
    body.syncedNodePosition_ = body.node_->getPosition();
    body.syncedNodeRotation_ = body.node_->getRotation();
}

}  // namespace felt
