#include "felt/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "felt/physics/PhysicsBody.h"
#include "felt/scene/Node.h"

namespace {

using felt::Node;
using felt::PhysicsBody;
using felt::PhysicsMaterial;
using felt::PhysicsWorld;
using felt::RefPtr;
using felt::Size;
using felt::Vec2;

constexpr float kGravity = -128.0f;  // the clear display's gravity, points/s²
const Size kCard(80, 120);
const PhysicsMaterial kCardMaterial{10, 1.0f, 0.5f};
const PhysicsMaterial kFloorMaterial{10, 0.4f, 0.5f};

// A body without a node, centred at `centre`, held by the world.
PhysicsBody* addBox(PhysicsWorld& world, Size size, PhysicsMaterial material, Vec2 centre, bool dynamic = true) {
    PhysicsBody* body = PhysicsBody::createBox(size, material);
    body->setDynamic(dynamic);
    body->setPosition(centre);
    world.addBody(body, nullptr);
    return body;
}

// The floor of the clear display: 640 × 86 at the bottom of the window.
void addFloor(PhysicsWorld& world) { addBox(world, {640, 86}, kFloorMaterial, {320, 43}, false); }

std::uint64_t fnv1a(std::uint64_t hash, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i) {
        hash ^= (bits >> (8 * i)) & 0xff;
        hash *= 1099511628211ull;
    }
    return hash;
}

// Bodies are made autoreleased; let the pool release them after each test.
class PhysicsWorldTest : public ::testing::Test {
protected:
    void TearDown() override { felt::AutoreleasePool::shared().drain(); }
};

TEST_F(PhysicsWorldTest, ElasticCardOnInelasticFloorBouncesLowerEachTimeAndComesToRest) {
    PhysicsWorld world;
    world.setGravity({0, kGravity});
    addFloor(world);
    const float restY = 86 + kCard.height / 2;
    PhysicsBody* card = addBox(world, kCard, kCardMaterial, {320, restY + 200});

    // Heights of the tops of the bounces (more than a point above rest), seen as the card stops rising.
    std::vector<float> apexes;
    float peak = 0;
    int steps = 0;
    for (; steps < 6 * 60 && !card->isResting(); ++steps) {
        world.step(PhysicsWorld::kStep);
        const float height = card->getPosition().y - restY;
        if (card->getVelocity().y > 0) {
            peak = std::max(peak, height);
        } else if (peak > 0) {
            if (peak > 1) apexes.push_back(peak);
            peak = 0;
        }
    }
    ASSERT_GE(apexes.size(), 2u) << "a restitution of 1.0 on 0.4 bounces";
    EXPECT_LT(apexes[0], 200 * 0.4f * 0.4f * 1.1f) << "bounce of the product 0.4, not the larger 1.0";
    for (std::size_t i = 1; i < apexes.size(); ++i) EXPECT_LT(apexes[i], apexes[i - 1]);
    EXPECT_TRUE(card->isResting()) << "still moving after " << steps << " steps";
    EXPECT_NEAR(card->getPosition().y, restY, 1.0f);
    EXPECT_NEAR(card->getVelocity().y, 0, 1e-3f);
}

TEST_F(PhysicsWorldTest, TwentyEightFallingCardsAreDeterministic) {
    // The clear display's pyramid, lower so that the cards land and tumble within 300 steps.
    auto run = [] {
        PhysicsWorld world;
        world.setGravity({0, kGravity});
        addFloor(world);
        std::vector<PhysicsBody*> cards;
        std::uint32_t seed = 12345;
        for (int row = 0; row < 7; ++row)
            for (int i = 0; i <= row; ++i) {
                PhysicsBody* card =
                    addBox(world, kCard, kCardMaterial, {320 - kCard.width * row / 2 + kCard.width * i, 900 - 60.0f * row});
                seed = seed * 1664525u + 1013904223u;
                card->setVelocity({static_cast<float>(static_cast<int>(seed >> 16) % 21 - 10), 0});
                cards.push_back(card);
            }
        for (int i = 0; i < 300; ++i) world.step(PhysicsWorld::kStep);
        std::uint64_t hash = 14695981039346656037ull;
        for (PhysicsBody* card : cards) {
            hash = fnv1a(hash, card->getPosition().x);
            hash = fnv1a(hash, card->getPosition().y);
            hash = fnv1a(hash, card->getRotation());
        }
        return hash;
    };
    const std::uint64_t first = run();
    EXPECT_EQ(first, run());
    // The literal pins the simulation (Box2D 2.4.1, fixed steps, the contact rule, the unit ratio):
    // a change to any of them shows here and needs a deliberate new value.
    EXPECT_EQ(first, 0x92345a006af8f85full) << std::hex << first;
}

TEST_F(PhysicsWorldTest, StepsAreFixedAndAccumulated) {
    // Free fall: every fixed step adds gravity × 1/60 s to the speed, so the speed counts the steps.
    const struct {
        const char* name;
        std::vector<float> frames;
        int steps;
    } cases[] = {
        {"one frame of 1/60 s", {1.0f / 60}, 1},
        {"sixty frames", std::vector<float>(60, 1.0f / 60), 60},
        {"half frames add up", {1.0f / 120, 1.0f / 120, 1.0f / 120}, 1},
        {"a long frame runs several", {0.05f}, 3},
        {"a stall is capped", {10.0f}, PhysicsWorld::kMaxStepsPerCall},
        {"nothing for no time", {0.0f, -1.0f}, 0},
    };
    for (const auto& c : cases) {
        PhysicsWorld world;
        world.setGravity({0, kGravity});
        PhysicsBody* box = addBox(world, kCard, kCardMaterial, {0, 0});
        for (float dt : c.frames) world.step(dt);
        EXPECT_NEAR(box->getVelocity().y, kGravity * c.steps / 60, 1e-3f) << c.name;
    }
}

TEST_F(PhysicsWorldTest, BodyPropertiesInAndOutOfAWorld) {
    EXPECT_EQ(PhysicsBody::createBox({0, 10}), nullptr);
    EXPECT_EQ(PhysicsBody::createBox({10, 10}, {-1, 0, 0}), nullptr);

    PhysicsWorld world;
    world.setGravity({0, kGravity});
    EXPECT_EQ(world.getGravity(), Vec2(0, kGravity));
    addFloor(world);

    // A velocity set before the body joins the world is where it starts.
    RefPtr<PhysicsBody> thrown = PhysicsBody::createBox(kCard, kCardMaterial);
    thrown->setPosition({100, 500});
    thrown->setVelocity({64, 0});
    world.addBody(thrown, nullptr);
    EXPECT_EQ(thrown->getWorld(), &world);
    world.step(PhysicsWorld::kStep);
    EXPECT_NEAR(thrown->getVelocity().x, 64, 1e-3f);
    EXPECT_GT(thrown->getPosition().x, 100);

    // A static body does not fall; a body without rotation stays upright when struck off centre.
    PhysicsBody* shelf = addBox(world, {100, 10}, kFloorMaterial, {500, 600}, false);
    PhysicsBody* upright = addBox(world, kCard, kCardMaterial, {400, 146});
    upright->setRotationEnable(false);
    addBox(world, {20, 20}, kCardMaterial, {360, 400});  // lands on the upright card's corner
    for (int i = 0; i < 180; ++i) world.step(PhysicsWorld::kStep);
    EXPECT_EQ(shelf->getPosition(), Vec2(500, 600));
    EXPECT_FLOAT_EQ(upright->getRotation(), 0);

    // Leaving the world keeps the last state; the world forgets it.
    const Vec2 where = thrown->getPosition();
    thrown->removeFromWorld();
    EXPECT_EQ(thrown->getWorld(), nullptr);
    EXPECT_EQ(thrown->getPosition(), where);
    for (const auto& body : world.getBodies()) EXPECT_NE(body.get(), thrown.get());

    // A world that goes away first leaves its bodies detached, not dangling.
    {
        PhysicsWorld brief;
        brief.addBody(thrown, nullptr);
    }
    EXPECT_EQ(thrown->getWorld(), nullptr);
    thrown->setVelocity({1, 2});
    EXPECT_EQ(thrown->getVelocity(), Vec2(1, 2));
}

}  // namespace
