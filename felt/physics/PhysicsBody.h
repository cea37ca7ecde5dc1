// A rigid box attached to a node. The body is described here and simulated by the PhysicsWorld of
// the scene its node runs in; while simulated, the node follows it (position and rotation).
//
// Units: points, points per second, degrees. The world converts to metres (PhysicsWorld::kPointsPerMetre).
// Ownership: the node retains its body; the body only points back at its node. A body lives in at
// most one world at a time.
#pragma once

#include "felt/base/Geometry.h"
#include "felt/base/Ref.h"

class b2Body;

namespace felt {

class Node;
class PhysicsWorld;

struct PhysicsMaterial {
    float density = 1;         // kilograms per square metre (only ratios between bodies matter)
    float restitution = 0;     // bounciness 0..1; a contact bounces with the product of both bodies'
    float friction = 0.5f;     // Coulomb friction; a contact uses the geometric mean of both
};

class PhysicsBody : public Ref {
public:
    // A box of `size` points centred on its node's content centre, moved by `offset` points (in the
    // node's own space). Dynamic, rotating, at rest.
    static PhysicsBody* createBox(Size size, PhysicsMaterial material = {}, Vec2 offset = {});

    ~PhysicsBody() override;

    // Dynamic bodies fall and collide; static ones stay where their node put them.
    void setDynamic(bool dynamic);
    bool isDynamic() const { return dynamic_; }
    void setRotationEnable(bool enable);
    bool isRotationEnabled() const { return rotationEnabled_; }

    void setVelocity(Vec2 pointsPerSecond);
    Vec2 getVelocity() const;
    void setAngularVelocity(float degreesPerSecond);  // clockwise positive, like node rotation
    float getAngularVelocity() const;

    // The centre of the box in the world's space (points) and its rotation (degrees, clockwise).
    // Setting them teleports the body; a body'd node is normally moved through its node instead.
    void setPosition(Vec2 centre);
    Vec2 getPosition() const;
    void setRotation(float degrees);
    float getRotation() const;

    Size getSize() const { return size_; }
    Vec2 getOffset() const { return offset_; }
    const PhysicsMaterial& getMaterial() const { return material_; }

    Node* getNode() const { return node_; }
    PhysicsWorld* getWorld() const { return world_; }
    // Leaves the world it is simulated in, if any (the same as getWorld()->removeBody(this)).
    void removeFromWorld();

    // True while the simulation has let the body fall asleep (at rest for a while).
    bool isResting() const;

    bool init(Size size, PhysicsMaterial material, Vec2 offset);

private:
    friend class PhysicsWorld;
    PhysicsBody() = default;

    Size size_;
    PhysicsMaterial material_;
    Vec2 offset_;
    bool dynamic_ = true;
    bool rotationEnabled_ = true;

    // Kept while the body is outside a world and handed to the simulation when it joins one.
    Vec2 position_;
    float rotation_ = 0;
    Vec2 velocity_;
    float angularVelocity_ = 0;

    Node* node_ = nullptr;
    PhysicsWorld* world_ = nullptr;
    b2Body* body_ = nullptr;

    // What the world last wrote into the node; a difference means game code moved the node.
    Vec2 syncedNodePosition_;
    float syncedNodeRotation_ = 0;
};

}  // namespace felt
