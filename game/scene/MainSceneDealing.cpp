// The game scene's deal and its new games: the pack shuffled card by card (or a kept deal dealt again),
// the pyramid laid out and flown in from the stock, the stock filled; Retry, New Game (paced by the
// advertisement), a pasted deal. The rest of the scene is in MainScene.cpp.
#include "scene/MainScene.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <random>
#include <string>
#include "app/NativeController.h"
#include "cards/CardSprite.h"
#include "felt/action/Actions.h"
#include "felt/audio/Audio.h"
#include "felt/core/Director.h"
#include "felt/event/EventDispatcher.h"
#include "felt/io/KeyValueStore.h"
#include "felt/scene/Scene.h"
#include "stock/Deck.h"
#include "solver/DailyDeal.h"
#include "store/DailyResults.h"
#include "store/ExtraSettings.h"
#include "store/RecentGames.h"
#include "store/WinStatistics.h"
#include "tableau/Pyramid.h"
#include "ui/Captions.h"
#include "ui/MsgDlg.h"

using felt::Director;
using felt::KeyValueStore;
using felt::Vec2;

namespace {

KeyValueStore* store() {
    return &KeyValueStore::shared();
}

void playEffect(const char* file) {
    felt::Audio::shared().play(file, false, CardSprite::sVolume);
}

// The game layer of a scene made by one of the create functions.
MainScene* layerOf(felt::Scene* scene) {
    return scene ? dynamic_cast<MainScene*>(scene->getChildByTag(MainScene::LAYER_TAG)) : nullptr;
}

}  // namespace

// ----------------------------------------------------------------------------------------------
// Dealing and new games
// ----------------------------------------------------------------------------------------------

void MainScene::initCards() {
    cards.clear();
    dealOrder.clear();
    for (int suit = Card::CLUBS; suit <= Card::SPADES; ++suit)
        for (int number = 1; number <= 13; ++number)
            cards.emplace_back(number, static_cast<Card::Type>(suit));
}

Card MainScene::getCard(bool toStock) {
    Card card;
    if (isRetry) {
        if (cards.empty()) return card;
        card = cards.front();
        cards.erase(cards.begin());
    } else {
        if (cards.empty()) return card;
        // A fresh device and generator for every card, seeded from one 32-bit value.
        std::random_device device("/dev/urandom");
        std::mt19937 generator(device());
        std::uniform_int_distribution<int> pick(0, static_cast<int>(cards.size()) - 1);
        const int index = pick(generator);
        card = cards[index];
        cards.erase(cards.begin() + index);
    }
    card.status = toStock ? Card::NOT_OPENED : Card::OPENED;
    if (!isRetry) dealOrder.push_back(card);
    return card;
}

void MainScene::showInitCards() {
    time = 0;
    moveStatus = MOVE_STATUS::NONE;
    const float c = Director::getInstance()->getWinSize().width / 2;
    const Vec2 start = stackCards ? stackCards->getPosition() : Vec2();

    CardSprite* apex = CardSprite::create(getCard(false));
    pyramid->initAdd(c, 0, apex, start);
    const float w = apex->getContentSize().width;
    for (int row = 1; row <= 6; ++row) {
        for (int place = 0; place <= row; ++place) {
            CardSprite* sprite = CardSprite::create(getCard(false));
            pyramid->initAdd(c - w * row / 2 + w * place, row, sprite, start);
            if (row == 6 && place == 6) setAnimationCardSprite(sprite);
        }
    }
    pyramid->initEnd();

    if (CardSprite::sbPlaySE) {
        runAction(felt::Sequence::create(felt::DelayTime::create(0.1f),
                                         felt::CallFunc::create([] { playEffect("se/card-shuffle2.ogg"); })));
    }
    const std::size_t stock = cards.size();
    for (std::size_t i = 0; i < stock; ++i) deck->add(getCard(true));
}

void MainScene::setAnimationCardSprite(CardSprite* card) {
    if (card) countPlay();
    if (card && !timerRunning) scheduleUpdate();
    setAnimationCard(card);
}

void MainScene::countPlay() {
    // Any first action counts, a draw as well as a card: a game won must have been counted first.
    if (playCounted || moveStatus != MOVE_STATUS::MOVE) return;
    playCounted = true;
    store()->setInt("playCntKey", store()->getInt("playCntKey", 0) + 1);
}

void MainScene::retryGame() {
    if (dealOrder.size() != 52) {
        startNewGame();
        return;
    }
    noteGameLeft();
    removeSavedGame();
    felt::Scene* scene = createRetryGame(dealOrder);
    // A retry of the deal of the day is still that day's deal.
    if (MainScene* layer = layerOf(scene)) layer->dailyDay = dailyDay;
    if (scene) Director::getInstance()->runScene(scene);
}

void MainScene::playDeal(const std::vector<Card>& deal) {
    if (deal.size() != 52) return;
    noteGameLeft();
    removeSavedGame();
    if (felt::Scene* scene = createRetryGame(deal)) Director::getInstance()->runScene(scene);
}

void MainScene::startNewGame() {
    noteGameLeft();
    unscheduleUpdate();
    Director::getInstance()->getEventDispatcher()->removeAllListeners();
    removeSavedGame();
    const int count = store()->getInt("newGamesKey", 0);
    if ((count + 1) % 5 != 0) {
        store()->setInt("newGamesKey", count + 1);
        if (felt::Scene* scene = createNewGame()) Director::getInstance()->runScene(scene);
    } else {
        // The new game starts when the host reports that the advertisement was closed.
        platform::NativeController::dispInterstitialAds();
    }
}

void MainScene::adsDismiss() {
    unscheduleUpdate();
    Director::getInstance()->getEventDispatcher()->removeAllListeners();
    removeSavedGame();
    if (felt::Scene* scene = createNewGame()) Director::getInstance()->runScene(scene);
}

void MainScene::onNewGameCommand() {
    if (moveStatus == MOVE_STATUS::CLEAR) {
        startNewGame();
        return;
    }
    MsgDlg* dialog = MsgDlg::create(
        language, "", ::caption(Caption::RETRY, japanese()), [this] { retryGame(); },
        ::caption(Caption::NEW_GAME, japanese()), [this] { startNewGame(); });
    if (dialog && ExtraSettings::isDailyDeal(store()))
        dialog->addLowerChoice(::caption(Caption::DAILY_DEAL, japanese()), [this] { startDailyDeal(); });
    if (dialog) addChild(dialog, MESSAGE_Z, MSG_DLG_TAG);
}

// ----------------------------------------------------------------------------------------------
// The deal of the day and the end of a game in the statistics
// ----------------------------------------------------------------------------------------------

felt::Scene* MainScene::createDailyGame(const CalendarDay& day) {
    const std::optional<solver::DailyDeal> daily = solver::dailyDeal(day);
    if (!daily) {
        std::fprintf(stderr, "tavolin8: no deal of the day for %s\n", day.text().c_str());
        return nullptr;
    }
    felt::Scene* scene = createRetryGame(daily->deal);
    if (MainScene* layer = layerOf(scene)) layer->dailyDay = day;
    return scene;
}

void MainScene::startDailyDeal() {
    felt::Scene* scene = createDailyGame(CalendarDay::today());
    if (!scene) return;  // this game goes on
    noteGameLeft();
    unscheduleUpdate();
    Director::getInstance()->getEventDispatcher()->removeAllListeners();
    removeSavedGame();
    Director::getInstance()->runScene(scene);
}

void MainScene::noteGameLeft() {
    // Leaving a game unwon once it counted as played ends the winning streak.
    if (moveStatus == MOVE_STATUS::CLEAR || !playCounted) return;
    WinStatistics::recordLoss();
    RecentGames::getInstance()->record(false, time);
    if (dailyDay) DailyResults::getInstance()->recordPlayed(*dailyDay);
}

void MainScene::noteGameWon() {
    RecentGames::getInstance()->record(true, time);
    if (dailyDay) DailyResults::getInstance()->recordWin(*dailyDay, time);
}
