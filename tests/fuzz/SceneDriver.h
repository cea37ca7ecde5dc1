// Plays a game scene on the headless director for the fuzz targets that start the game from a file:
// a short series of player actions chosen by a seed (taps on free cards and on the waste, drops,
// draws, undos, hints), each followed by frames until the table is at rest (bounded, since a hostile
// settings file can make a move last for ever).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "cards/CardSprite.h"
#include "felt/action/ActionManager.h"
#include "felt/scene/Scene.h"
#include "scene/MainScene.h"
#include "stock/Deck.h"
#include "tableau/Pyramid.h"
#include "tests/support/PackDeal.h"

namespace fuzz {

// The pack in order as a deal, as the scene tests use it.
using testsupport::packDeal;

class SceneDriver {
public:
    // Runs a new scene: a retry of `deal` when given (nothing random), else a fresh one (which
    // restores a saved game when the file is there). `frameCap` bounds every wait for rest.
    explicit SceneDriver(const std::optional<std::vector<Card>>& deal, int frameCap = 600) : frameCap_(frameCap) {
        felt::Scene* scene = deal ? MainScene::createRetryGame(*deal) : MainScene::createScene();
        FUZZ_CHECK(scene != nullptr);
        director_->runScene(scene);
        game_ = static_cast<MainScene*>(scene->getChildByTag(MainScene::LAYER_TAG));
        FUZZ_CHECK(game_ != nullptr);
        settle();
    }

    MainScene* game() const { return game_; }
    void frames(int n) { director_.frames(n); }

    // Frames until nothing moves, at most the cap; answers whether the table came to rest.
    bool settle() {
        for (int i = 0; i < frameCap_; ++i) {
            if (!busy()) return true;
            frames(1);
        }
        return !busy();
    }

    // `count` actions drawn from `seed`. After each, `check` runs on the game (when given).
    template <class Check>
    void play(std::uint64_t seed, int count, Check check) {
        for (int i = 0; i < count && running(); ++i) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            const unsigned choice = static_cast<unsigned>(seed >> 33);
            act(choice);
            settle();
            traceTable();
            if (!running()) return;  // a new game or a retry replaced the scene
            check(game_);
        }
    }

    bool running() const {
        felt::Scene* scene = director_->getRunningScene();
        return scene && scene->getChildByTag(MainScene::LAYER_TAG) == game_;
    }
    bool busy() const {
        return game_->getMoveStatus() == MOVE_STATUS::NONE || game_->isAnimation() || game_->isMoveAnimating() ||
               director_->getActionManager()->getNumberOfActiveActions() > 0;
    }

    void tap(felt::Vec2 point) {
        felt::View* view = director_->getView();
        view->touchBegan(1, point);
        frames(1);
        view->touchEnded(1, point);
        frames(1);
    }
    void drag(felt::Vec2 from, felt::Vec2 to) {
        felt::View* view = director_->getView();
        view->touchBegan(1, from);
        frames(1);
        for (int i = 1; i <= 4; ++i) {
            view->touchMoved(1, from + (to - from) * (i / 4.0f));
            frames(1);
        }
        view->touchEnded(1, to);
        frames(1);
    }

private:
    void traceTable() const {
        static const bool trace = std::getenv("TAVOLIN8_FUZZ_TRACE") != nullptr;
        if (!trace || !running()) return;
        Deck* deck = game_->getDeck();
        auto name = [](const CardSprite* s) {
            return s ? std::to_string(s->getCard()->number) + "/" + std::to_string(int(s->getCard()->type)) : "-";
        };
        std::fprintf(stderr, "  waste %s %s, cursor %d, remain %d, moves %zu\n", name(deck->getCard1()).c_str(),
                     name(deck->getCard2()).c_str(), deck->getStackIndex(), deck->getRemain(),
                     game_->historyRef().size());
    }

    void act(unsigned choice) {
        const auto& free = game_->getPyramid()->getActiveCards();
        Deck* deck = game_->getDeck();
        // TAVOLIN8_FUZZ_TRACE=1 names each action, to replay a finding by hand.
        static const bool trace = std::getenv("TAVOLIN8_FUZZ_TRACE") != nullptr;
        if (trace) {
            static const char* const names[] = {"draw", "undo", "hint", "tap top waste", "drop waste on free",
                                                "drop free on free", "tap free"};
            std::fprintf(stderr, "action: %s (%u)\n", names[choice % 7], choice / 7);
        }
        switch (choice % 7) {
            case 0: game_->onDrawCommand(); break;
            case 1: game_->onUndoCommand(); break;
            case 2: game_->onHintCommand(); break;
            case 3:
                if (deck->getCard1()) tap(deck->getCard1()->getPosition());
                break;
            case 4:
                if (!free.empty() && deck->getCard1())
                    drag(deck->getCard1()->getPosition(), free[(choice / 7) % free.size()]->sprite->getPosition());
                break;
            case 5:
                if (free.size() >= 2) {
                    const std::size_t a = (choice / 7) % free.size(), b = (choice / 49) % free.size();
                    drag(free[a]->sprite->getPosition(), free[b]->sprite->getPosition());
                }
                break;
            default:
                if (!free.empty()) tap(free[(choice / 7) % free.size()]->sprite->getPosition());
                break;
        }
    }

    HeadlessDirector director_;
    MainScene* game_ = nullptr;
    int frameCap_;
};

}  // namespace fuzz
