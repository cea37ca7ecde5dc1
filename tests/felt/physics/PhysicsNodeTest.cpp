// Bodies on nodes in a running physics scene: the director steps the world, the nodes follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "felt/core/Director.h"
#include "felt/physics/PhysicsBody.h"
#include "felt/physics/PhysicsWorld.h"
#include "felt/scene/Node.h"
#include "felt/scene/Scene.h"

using namespace felt;

namespace {

constexpr float kFrame = 1.0f / 60;
const Size kCard(80, 120);

class PhysicsNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::destroyInstance();
        director_ = Director::getInstance();
        scene_ = Scene::createWithPhysics();
        world_ = scene_->getPhysicsWorld();
        world_->setGravity({0, -128});
        director_->runScene(scene_);
    }
    void TearDown() override { Director::destroyInstance(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) director_->drawFrame(kFrame);
    }

    // The clear display's floor: an empty node of 640 × 86 at the origin, its body on its centre.
    Node* addFloor(Node* parent) {
        Node* floor = Node::create();
        floor->setContentSize({640, 86});
        PhysicsBody* body = PhysicsBody::createBox({640, 86}, {10, 0.4f, 0.5f});
        body->setDynamic(false);
        body->setRotationEnable(false);
        floor->setPhysicsBody(body);
        parent->addChild(floor);
        return floor;
    }

    // A card: centred anchor, scaled like the game's cards, its body the unscaled size.
    Node* addCard(Node* parent, Vec2 position, float rotation = 0) {
        Node* card = Node::create();
        card->setContentSize(kCard);
        card->setAnchorPoint({0.5f, 0.5f});
        card->setScale(0.97f);
        card->setPosition(position);
        card->setRotation(rotation);
        card->setPhysicsBody(PhysicsBody::createBox(kCard, {10, 1.0f, 0.5f}));
        parent->addChild(card);
        return card;
    }

    static Vec2 drawnCentre(const Node* node) {
        const Size& s = node->getContentSize();
        return node->convertToWorldSpace({s.width / 2, s.height / 2});
    }

    Director* director_ = nullptr;
    Scene* scene_ = nullptr;
    PhysicsWorld* world_ = nullptr;
};

TEST_F(PhysicsNodeTest, BodiesJoinWhereTheirNodesAreAndNodesFollowThem) {
    Node* floor = addFloor(scene_);
    EXPECT_EQ(floor->getPhysicsBody()->getWorld(), world_);
    EXPECT_EQ(floor->getPhysicsBody()->getNode(), floor);
    EXPECT_EQ(floor->getPhysicsBody()->getPosition(), Vec2(320, 43));

    // A card in a shifted layer, tilted: it lands, tumbles flat and comes to rest on the floor.
    Node* layer = Node::create();
    layer->setPosition(100, 50);
    scene_->addChild(layer);
    Node* card = addCard(layer, {220, 400}, 30);
    PhysicsBody* body = card->getPhysicsBody();
    EXPECT_EQ(body->getPosition(), Vec2(320, 450));
    EXPECT_FLOAT_EQ(body->getRotation(), 30);

    bool rotated = false;
    for (int i = 0; i < 8 * 60 && !body->isResting(); ++i) {
        frames(1);
        // What is drawn is where the body is, every frame.
        EXPECT_NEAR(drawnCentre(card).x, body->getPosition().x, 0.01f);
        EXPECT_NEAR(drawnCentre(card).y, body->getPosition().y, 0.01f);
        EXPECT_FLOAT_EQ(card->getRotation(), body->getRotation());
        rotated = rotated || std::fabs(card->getRotation() - 30) > 1;
    }
    EXPECT_TRUE(rotated);
    EXPECT_TRUE(body->isResting());
    EXPECT_FALSE(world_->hasMovingBodies());
    // Flat on the floor: a multiple of 90 degrees, its centre half a side above the floor's top.
    const float turns = card->getRotation() / 90;
    EXPECT_NEAR(turns, std::round(turns), 0.01f);
    const float halfSide = std::lround(turns) % 2 ? kCard.width / 2 : kCard.height / 2;
    EXPECT_NEAR(body->getPosition().y, 86 + halfSide, 1.0f);
    EXPECT_EQ(floor->getPosition(), Vec2(0, 0)) << "a static body never moves its node";
}

TEST_F(PhysicsNodeTest, GameCodeMovesNodesAndTheTreeDecidesMembership) {
    Node* card = addCard(scene_, {320, 700});
    PhysicsBody* body = card->getPhysicsBody();
    frames(10);
    ASSERT_LT(card->getPosition().y, 700);

    // Moving the node takes the body with it; the fall goes on from there.
    card->setPosition(100, 800);
    frames(1);
    EXPECT_NEAR(body->getPosition().x, 100, 0.5f);
    EXPECT_NEAR(body->getPosition().y, 800, 1.0f);
    EXPECT_LT(card->getPosition().y, 800);

    // Replacing the body while running swaps it in the world.
    RefPtr<PhysicsBody> old = body;
    PhysicsBody* replacement = PhysicsBody::createBox({10, 10});
    card->setPhysicsBody(replacement);
    EXPECT_EQ(old->getWorld(), nullptr);
    EXPECT_EQ(replacement->getWorld(), world_);

    // Leaving the scene leaves the world; the node no longer moves.
    RefPtr<Node> kept = card;
    card->removeFromParent();
    EXPECT_EQ(replacement->getWorld(), nullptr);
    EXPECT_TRUE(world_->getBodies().empty());
    const Vec2 at = card->getPosition();
    frames(5);
    EXPECT_EQ(card->getPosition(), at);

    // A node that comes back brings its body back where the node now is.
    card->setPosition(50, 500);
    scene_->addChild(card);
    EXPECT_EQ(replacement->getWorld(), world_);
    EXPECT_EQ(replacement->getPosition(), Vec2(50, 500));
}

TEST_F(PhysicsNodeTest, TearingDownARunningPhysicsSceneIsSafe) {
    addFloor(scene_);
    for (int i = 0; i < 28; ++i) addCard(scene_, {40.0f + 20 * i, 300.0f + 40 * i});
    frames(30);
    // A node kept by game code outlives the scene and its world.
    RefPtr<Node> survivor = scene_->getChildren().back();
    Director::destroyInstance();
    EXPECT_EQ(survivor->getPhysicsBody()->getWorld(), nullptr);
    director_ = Director::getInstance();
}

}  // namespace
