// The game scene on the headless director with a fresh writable directory: deals a fixed game (or a
// shuffled one), steps frames of 1/60 s and plays touches at design points.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "cards/CardSprite.h"
#include "felt/action/ActionManager.h"
#include "felt/backend/HeadlessView.h"
#include "felt/core/Director.h"
#include "felt/scene/Scene.h"
#include "game/store/WritableDir.h"
#include "scene/MainScene.h"
#include "stock/Deck.h"
#include "tableau/Pyramid.h"

namespace scenetest {

// The pack in order (clubs 1-13, diamonds, hearts, spades) as a deal: the pyramid gets c01 ... h02
// (row 6 is d09 d10 d11 d12 d13 h01 h02), the stock h03 ... s13 in that order.
inline std::vector<Card> packDeal() {
    std::vector<Card> deal;
    for (int suit = 0; suit < 4; ++suit)
        for (int number = 1; number <= 13; ++number) deal.emplace_back(number, static_cast<Card::Type>(suit));
    for (std::size_t i = 0; i < deal.size(); ++i) deal[i].status = i < 28 ? Card::OPENED : Card::NOT_OPENED;
    return deal;
}

class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        felt::Director::destroyInstance();
        director = felt::Director::getInstance();
        director->setView(std::make_unique<felt::HeadlessView>());
        director->setDesignResolution(640, 960);
    }
    void TearDown() override {
        game = nullptr;
        felt::Director::destroyInstance();
    }

    // Runs a new scene (a retry scene of `deal` when given) and waits for the deal to end.
    MainScene* start(const std::optional<std::vector<Card>>& deal = std::nullopt, bool waitForDeal = true) {
        felt::Scene* scene = deal ? MainScene::createRetryGame(*deal) : MainScene::createScene();
        EXPECT_NE(scene, nullptr);
        director->runScene(scene);
        game = static_cast<MainScene*>(scene->getChildByTag(1));
        if (waitForDeal) idle();
        return game;
    }
    // The game layer of the running scene (a new game or a retry replaces it).
    MainScene* running() {
        game = dynamic_cast<MainScene*>(director->getRunningScene()->getChildByTag(1));
        return game;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) director->drawFrame(felt::HeadlessView::kFrameSeconds);
    }
    bool busy() const {
        return game->getMoveStatus() == MOVE_STATUS::NONE || game->isAnimation() || game->isMoveAnimating() ||
               director->getActionManager()->getNumberOfActiveActions() > 0;
    }
    // Frames until nothing moves any more.
    void idle(int maxFrames = 900) {
        for (int i = 0; i < maxFrames; ++i) {
            if (!busy()) return;
            frames(1);
        }
        ADD_FAILURE() << "the table did not come to rest";
    }

    felt::View* view() const { return director->getView(); }
    void tap(felt::Vec2 point) {
        view()->touchBegan(1, point);
        frames(1);
        view()->touchEnded(1, point);
        frames(1);
    }
    void drag(felt::Vec2 from, felt::Vec2 to, int steps = 6) {
        view()->touchBegan(1, from);
        frames(1);
        for (int i = 1; i <= steps; ++i) {
            view()->touchMoved(1, from + (to - from) * (static_cast<float>(i) / steps));
            frames(1);
        }
        view()->touchEnded(1, to);
        frames(1);
    }

    CardSprite* at(int x, int y) const { return game->getPyramid()->getRows()[y].getSprite(x); }
    felt::Vec2 centre(int x, int y) const { return at(x, y)->getPosition(); }
    // Card sprites lying on the table layer.
    int cardSprites() const {
        int count = 0;
        for (felt::Node* child : game->getChildren()) count += dynamic_cast<CardSprite*>(child) ? 1 : 0;
        return count;
    }

    WritableDir dir;
    felt::Director* director = nullptr;
    MainScene* game = nullptr;
};

}  // namespace scenetest
