// The busiest frame of game logic: the clear display's 28 falling card bodies on their floor, with
// four removal effects running at once.
//
//   ClearDisplay/Fall     frames averaged over the first 10 s of the display (fall, landing, tumble)
//   ClearDisplay/Pile     frames while the 28 cards land on the floor and on each other
//   ParticlesOnly         the four effects alone
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "felt/base/Ref.h"
#include "felt/physics/PhysicsBody.h"
#include "felt/physics/PhysicsWorld.h"
#include "felt/scene/Node.h"
#include "felt/scene/ParticleSystem.h"

namespace {

using namespace felt;

constexpr float kFrame = 1.0f / 60;
const Size kCard(80, 120);

// The clear display: a floor and 28 cards in the pyramid's formation, apex at `apexY`.
struct ClearDisplay {
    PhysicsWorld world;
    RefPtr<Node> layer = Node::create();

    explicit ClearDisplay(float apexY) {
        world.setGravity({0, -128});
        Node* floor = Node::create();
        floor->setContentSize({640, 86});
        layer->addChild(floor);
        PhysicsBody* floorBody = PhysicsBody::createBox({640, 86}, {10, 0.4f, 0.5f});
        floorBody->setDynamic(false);
        floorBody->setRotationEnable(false);
        floor->setPhysicsBody(floorBody);
        world.addBody(floorBody, floor);

        std::uint32_t seed = 7;
        for (int row = 0; row < 7; ++row)
            for (int i = 0; i <= row; ++i) {
                Node* card = Node::create();
                card->setContentSize(kCard);
                card->setAnchorPoint({0.5f, 0.5f});
                card->setScale(0.97f);
                card->setPosition(320 - kCard.width * row / 2 + kCard.width * i, apexY - kCard.height * row);
                layer->addChild(card);
                PhysicsBody* body = PhysicsBody::createBox(kCard, {10, 1.0f, 0.5f});
                seed = seed * 1664525u + 1013904223u;
                body->setVelocity({static_cast<float>(static_cast<int>(seed >> 16) % 21 - 10), 0});
                card->setPhysicsBody(body);
                world.addBody(body, card);
            }
    }
};

// The game's effects when the asset generator has made them, else an effect of the same scale.
std::vector<RefPtr<ParticleSystem>> makeEffects(Node& parent) {
    std::vector<RefPtr<ParticleSystem>> effects;
    for (int i = 1; i <= 4; ++i) {
        RefPtr<ParticleSystem> effect = ParticleSystem::create("particle_texture" + std::to_string(i) + ".plist");
        if (!effect) {
            ParticleDefinition d;
            d.totalParticles = 40;
            effect = ParticleSystem::createWithDefinition(d);
        }
        // Endless, so that every measured frame carries a full set of particles.
        ParticleDefinition endless = effect->getDefinition();
        endless.duration = -1;
        effect = ParticleSystem::createWithDefinition(endless);
        effect->setSeed(static_cast<std::uint32_t>(i));
        effect->setPosition(100.0f * i, 480);
        parent.addChild(effect);
        effects.push_back(effect);
    }
    for (int warm = 0; warm < 120; ++warm)
        for (auto& effect : effects) effect->update(kFrame);
    return effects;
}

void frame(ClearDisplay& display, std::vector<RefPtr<ParticleSystem>>& effects) {
    display.world.step(kFrame);
    for (auto& effect : effects) effect->update(kFrame);
}

void ClearDisplayFall(benchmark::State& state) {
    auto display = std::make_unique<ClearDisplay>(2040);
    auto effects = makeEffects(*display->layer);
    int frames = 0;
    for (auto _ : state) {
        frame(*display, effects);
        if (++frames == 600) {
            state.PauseTiming();
            display = std::make_unique<ClearDisplay>(2040);
            effects = makeEffects(*display->layer);
            frames = 0;
            AutoreleasePool::shared().drain();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(ClearDisplayFall)->Name("ClearDisplay/Fall")->Unit(benchmark::kMicrosecond);

void ClearDisplayPile(benchmark::State& state) {
    // Cards start just above the floor; frames 20 to 140 are the landing and the tumbling.
    auto display = std::make_unique<ClearDisplay>(960);
    auto effects = makeEffects(*display->layer);
    auto warmUp = [&] {
        for (int i = 0; i < 20; ++i) frame(*display, effects);
    };
    warmUp();
    int frames = 0;
    for (auto _ : state) {
        frame(*display, effects);
        if (++frames == 120) {
            state.PauseTiming();
            display = std::make_unique<ClearDisplay>(960);
            effects = makeEffects(*display->layer);
            warmUp();
            frames = 0;
            AutoreleasePool::shared().drain();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(ClearDisplayPile)->Name("ClearDisplay/Pile")->Unit(benchmark::kMicrosecond);

void ParticlesOnly(benchmark::State& state) {
    RefPtr<Node> parent = Node::create();
    auto effects = makeEffects(*parent);
    std::size_t particles = 0;
    for (auto _ : state) {
        for (auto& effect : effects) effect->update(kFrame);
        particles = 0;
        for (auto& effect : effects) particles += effect->getParticleCount();
    }
    state.counters["particles"] = static_cast<double>(particles);
}
BENCHMARK(ParticlesOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
