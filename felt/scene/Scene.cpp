/*
 * Builds scene roots that take their size from the director once, in init, and adds a physics
 * world only through initWithPhysics.
 */
#include "felt/scene/Scene.h"

#include "felt/core/Director.h"
#include "felt/physics/PhysicsWorld.h"

namespace felt {

Scene::Scene() {
    setIgnoreAnchorPointForPosition(true);
}

Scene::~Scene() {
    // Bodies leave the world before the nodes that hold them go.
    if (physicsWorld_) physicsWorld_->removeAllBodies();
}

Scene* Scene::create() {
    return createAutoreleased(new Scene);
}

Scene* Scene::createWithPhysics() {
    auto* scene = new Scene;
    if (scene->initWithPhysics()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

bool Scene::init() {
    if (!Node::init()) return false;
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

bool Scene::initWithPhysics() {
    if (!init()) return false;
    // Made only after init succeeded, so a scene that failed is deleted with a null world, which
    // the destructor checks for.
    physicsWorld_ = std::make_unique<PhysicsWorld>();
    return true;
}

}  // namespace felt
