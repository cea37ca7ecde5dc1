// The tableau's logic on the headless clock (1/60 s frames, nothing drawn): a whole deal (28 card
// sprites flying in one after the other, 24 cards into the stock) run until every card has landed,
// and one tapped pair from the tap to the end of the partner's removal effect.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>

#include "cards/CardSprite.h"
#include "felt/core/Director.h"
#include "felt/scene/Layer.h"
#include "felt/scene/Scene.h"
#include "history/History.h"
#include "stock/Deck.h"
#include "tableau/Pyramid.h"

namespace {

constexpr float kFrame = 1.0f / 60;

struct Table {
    Table() {
        felt::Director::destroyInstance();
        director = felt::Director::getInstance();
        scene = felt::Scene::create();
        director->runScene(scene);
        layer = felt::Layer::create();
        scene->addChild(layer);
        CardSprite::setFaceType(Settings::FACE0);
        CardSprite::sBgPath = "card_back.png";
    }
    ~Table() { felt::Director::destroyInstance(); }

    // Deals the pack in order, the stock after it; the bottom row is 9 10 J Q K A 2.
    void deal() {
        pyramid = std::make_unique<Pyramid>(layer);
        deck = std::make_unique<Deck>(layer, felt::Vec2(100, 150), felt::Vec2(200, 150));
        int k = 0;
        for (int y = 0; y < 7; ++y) {
            for (int i = 0; i <= y; ++i, ++k) {
                Card card(k % 13 + 1, static_cast<Card::Type>(k / 13));
                card.status = Card::OPENED;
                CardSprite* sprite = CardSprite::create(card);
                const float w = 90;
                pyramid->initAdd(320 - w * y / 2 + w * i, y, sprite, {100, 150});
            }
        }
        pyramid->initEnd();
        for (; k < 52; ++k) deck->add(Card(k % 13 + 1, static_cast<Card::Type>(k / 13)));
    }

    // Frames until no card has an action left; answers how many.
    int runToRest() {
        int frames = 0;
        for (bool moving = true; moving && frames < 600; ++frames) {
            director->drawFrame(kFrame);
            moving = false;
            for (felt::Node* child : layer->getChildren())
                moving = moving || child->getNumberOfRunningActions() > 0;
        }
        return frames;
    }

    void clear() {
        pyramid.reset();
        deck.reset();
        layer->removeAllChildren();
        director->drawFrame(kFrame);  // drains the autorelease pool
    }

    felt::Director* director = nullptr;
    felt::Scene* scene = nullptr;
    felt::Layer* layer = nullptr;
    std::unique_ptr<Pyramid> pyramid;
    std::unique_ptr<Deck> deck;
};

void BM_DealToRest(benchmark::State& state) {
    Table table;
    int frames = 0;
    for (auto _ : state) {
        table.deal();
        frames = table.runToRest();
        state.PauseTiming();
        table.clear();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_DealToRest)->Unit(benchmark::kMicrosecond);

void BM_TappedPairToRest(benchmark::State& state) {
    Table table;
    History history;
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        table.deal();
        table.runToRest();
        history.clear();
        // The Queen at place 3 pairs with the Ace at place 5 only.
        CardSprite* queen = table.pyramid->getRows()[6].getSprite(3);
        state.ResumeTiming();

        const int answer = table.pyramid->autoMove(history, table.deck.get(), queen, 0.07f, true,
                                                   queen->getPosition(), [](const bool&, const bool&) {});
        frames = table.runToRest();
        if (answer != 1) state.SkipWithError("the tap found no single partner");

        state.PauseTiming();
        table.clear();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_TappedPairToRest)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
