// The root of a tree that the director runs. Its content size is the design size. A physics scene
// owns a PhysicsWorld that the director steps each frame after the actions.
#pragma once

#include <memory>

#include "felt/scene/Node.h"

namespace felt {

class PhysicsWorld;

class Scene : public Node {
public:
    static Scene* create();
    static Scene* createWithPhysics();
    ~Scene() override;

    bool init() override;
    bool initWithPhysics();

    // The scene's physics world, or nullptr for a scene without physics.
    PhysicsWorld* getPhysicsWorld() const { return physicsWorld_.get(); }

protected:
    Scene();

private:
    std::unique_ptr<PhysicsWorld> physicsWorld_;
};

}  // namespace felt
