/*
 * Describes a box in points and clockwise degrees and passes changes to a Box2D body while one
 * exists. Setters store the value first, then push it converted to the simulation; getters prefer
 * the live body and fall back to the stored field without updating it.
 */
#include "felt/physics/PhysicsBody.h"

#include <box2d/box2d.h>

#include "felt/physics/PhysicsWorld.h"

namespace felt {

namespace {

constexpr float kPpm = PhysicsWorld::kPointsPerMetre;
constexpr float kDegPerRad = 57.29577951308232f;

}  // namespace

PhysicsBody* PhysicsBody::createBox(Size size, PhysicsMaterial material, Vec2 offset) {
    return createAutoreleased(new PhysicsBody, size, material, offset);
}

// The tests are negated because comparisons with NaN are false, so x <= 0 would let NaN through.
// On failure no field is changed.
bool PhysicsBody::init(Size size, PhysicsMaterial material, Vec2 offset) {
    // A box needs an area and a mass to be simulated; a negative or NaN field is a caller's error.
    if (!(size.width > 0) || !(size.height > 0) || !(material.density >= 0) ||
        !(material.restitution >= 0) || !(material.friction >= 0))
        return false;
    size_ = size;
    material_ = material;
    offset_ = offset;
    return true;
}

PhysicsBody::~PhysicsBody() { removeFromWorld(); }

void PhysicsBody::removeFromWorld() {
    if (world_) world_->removeBody(this);
}

void PhysicsBody::setDynamic(bool dynamic) {
    dynamic_ = dynamic;
    // Box2D zeroes the velocities of a body made static, while velocity_ and angularVelocity_ keep
    // their values.
    if (body_) body_->SetType(dynamic ? b2_dynamicBody : b2_staticBody);
}

void PhysicsBody::setRotationEnable(bool enable) {
    rotationEnabled_ = enable;
    if (body_) body_->SetFixedRotation(!enable);
}

void PhysicsBody::setVelocity(Vec2 v) {
    velocity_ = v;
    if (body_) body_->SetLinearVelocity({v.x / kPpm, v.y / kPpm});
}

Vec2 PhysicsBody::getVelocity() const {
    if (!body_) return velocity_;
    const b2Vec2 v = body_->GetLinearVelocity();
    return {v.x * kPpm, v.y * kPpm};
}

void PhysicsBody::setAngularVelocity(float degreesPerSecond) {
    angularVelocity_ = degreesPerSecond;
    // Box2D turns counter-clockwise in radians, hence the minus: 90 degrees per second becomes
    // about -1.57.
    if (body_) body_->SetAngularVelocity(-degreesPerSecond / kDegPerRad);
}

float PhysicsBody::getAngularVelocity() const {
    if (!body_) return angularVelocity_;
    return -body_->GetAngularVelocity() * kDegPerRad;
}

void PhysicsBody::setPosition(Vec2 centre) {
    position_ = centre;
    // SetTransform replaces position and angle together, so the current angle is passed back to
    // keep it.
    if (body_) body_->SetTransform({centre.x / kPpm, centre.y / kPpm}, body_->GetAngle());
}

Vec2 PhysicsBody::getPosition() const {
    if (!body_) return position_;
    const b2Vec2 p = body_->GetPosition();
    return {p.x * kPpm, p.y * kPpm};
}

void PhysicsBody::setRotation(float degrees) {
    rotation_ = degrees;
    if (body_) body_->SetTransform(body_->GetPosition(), -degrees / kDegPerRad);
}

float PhysicsBody::getRotation() const {
    if (!body_) return rotation_;
    return -body_->GetAngle() * kDegPerRad;
}

// A body outside a world counts as resting.
bool PhysicsBody::isResting() const { return !body_ || !body_->IsAwake(); }

}  // namespace felt
