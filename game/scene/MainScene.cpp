// The game scene: its creation and building, the per-frame update (clock, the end of the deal), the
// touch state machine and the draw, the undo command, the clock's pause, the dead end and the win.
// Sections: Creation; Building and maintenance; Menu bar and stock area; Touches and finished moves;
// Undo; Clock, clear and dead end. The scene's other jobs have files of their own:
// MainSceneDealing.cpp (deals and new games), MainSceneLooks.cpp (dialogs' and host answers, the back
// key), MainSceneSaving.cpp (the saved game and the winnability warning), MainSceneHints.cpp (the hint
// command, the winning hints and "Take me back"), and the parts it hands work to: TableBuilder,
// UndoReplay, ClearDisplay, KeyboardPlay, CardOutline, SavedGameFile.
#include "scene/MainScene.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <random>
#include <string>

#include "cards/CardSprite.h"
#include "cards/ParticleUtil.h"
#include "felt/action/Actions.h"
#include "felt/audio/Audio.h"
#include "felt/core/Director.h"
#include "felt/core/Scheduler.h"
#include "felt/event/EventDispatcher.h"
#include "felt/event/Touch.h"
#include "felt/io/KeyValueStore.h"
#include "felt/physics/PhysicsWorld.h"
#include "felt/scene/Label.h"
#include "felt/scene/Scene.h"
#include "felt/scene/Sprite.h"
#include "felt/ui/Button.h"
#include "history/Command.h"
#include "scene/CardOutline.h"
#include "scene/ClearDisplay.h"
#include "scene/KeyboardPlay.h"
#include "scene/TableBuilder.h"
#include "scene/UndoReplay.h"
#include "solver/DealFinder.h"
#include "solver/WinnabilityWatcher.h"
#include "solver/WinningHint.h"
#include "stock/Deck.h"
#include "store/ExtraSettings.h"
#include "store/RankingUtil.h"
#include "store/WinRecord.h"
#include "tableau/Pyramid.h"
#include "ui/Captions.h"
#include "ui/MenuIconText.h"
#include "ui/MsgDlg.h"

using felt::Color3B;
using felt::Color4B;
using felt::Director;
using felt::KeyValueStore;
using felt::Size;
using felt::Vec2;

namespace {

const char* const kFont = "fonts/NotoSansCJKjp-Medium.otf";

KeyValueStore* store() {
    return &KeyValueStore::shared();
}

void playEffect(const char* file) {
    felt::Audio::shared().play(file, false, CardSprite::sVolume);
}

}  // namespace

// ----------------------------------------------------------------------------------------------
// Creation
// ----------------------------------------------------------------------------------------------

felt::Scene* MainScene::createScene() {
    felt::Scene* scene = felt::Scene::createWithPhysics();
    if (!scene) return nullptr;
    scene->getPhysicsWorld()->setGravity(Vec2(0, -128));
    MainScene* layer = MainScene::create();
    if (!layer) return nullptr;
    scene->addChild(layer, 0, LAYER_TAG);
    return scene;
}

felt::Scene* MainScene::createNewGame() {
    felt::Scene* scene = felt::Scene::createWithPhysics();
    if (!scene) return nullptr;
    scene->getPhysicsWorld()->setGravity(Vec2(0, -128));
    auto* layer = new (std::nothrow) MainScene();
    if (layer) layer->resumes = false;
    layer = felt::createAutoreleased(layer);
    if (!layer) return nullptr;
    scene->addChild(layer, 0, LAYER_TAG);
    return scene;
}

felt::Scene* MainScene::createRetryGame(const std::vector<Card>& deal) {
    felt::Scene* scene = felt::Scene::createWithPhysics();
    if (!scene) return nullptr;
    scene->getPhysicsWorld()->setGravity(Vec2(0, -128));
    auto* layer = new (std::nothrow) MainScene(deal);
    layer = felt::createAutoreleased(layer);
    if (!layer) return nullptr;
    scene->addChild(layer, 0, LAYER_TAG);
    return scene;
}

MainScene* MainScene::running() {
    // Never makes the director: a host thread's answer may come after the engine was torn down.
    Director* director = Director::peekInstance();
    felt::Scene* scene = director ? director->getRunningScene() : nullptr;
    return scene ? dynamic_cast<MainScene*>(scene->getChildByTag(LAYER_TAG)) : nullptr;
}

MainScene* MainScene::create() {
    return felt::createAutoreleased(new (std::nothrow) MainScene());
}

MainScene::MainScene() {
    history.clear();
}

MainScene::MainScene(const std::vector<Card>& deal) : MainScene() {
    isRetry = true;
    resumes = false;
    dealOrder = deal;
    cards = dealOrder;
}

MainScene::~MainScene() = default;

void MainScene::setDrawMenuItem(felt::ui::Button* value) {
    drawMenuItem = value;
}
void MainScene::setStackCards(felt::Sprite* value) {
    stackCards = value;
}
void MainScene::setStackCardBack1(felt::Sprite* value) {
    stackCardBack1 = value;
}
void MainScene::setStackCardBack2(felt::Sprite* value) {
    stackCardBack2 = value;
}
void MainScene::setUndoMenu(MenuIconText* value) {
    undoMenu = value;
}
void MainScene::setHintMenu(MenuIconText* value) {
    hintMenu = value;
}
void MainScene::setAnimationCard(CardSprite* value) {
    animationCard = value;
}
void MainScene::setTouchedCard(CardSprite* value) {
    touchedCard = value;
}
void MainScene::setTimeLabel(felt::Label* value) {
    timeLabel = value;
}
void MainScene::setPauseBtn(felt::ui::Button* value) {
    pauseBtn = value;
}
void MainScene::setStackNumLabel(felt::Label* value) {
    stackNumLabel = value;
}

bool MainScene::init() {
    if (!Layer::init()) return false;
    language = felt::Application::getCurrentLanguage();

    dispTime = Settings::isDispTime(store());
    moveSpeed = Settings::getMoveSpeed(store());
    cardFlip = Settings::isEnabledCardFlip(store());
    cardBgType = Settings::getBgType(true, store());
    bgType = Settings::getBgType(false, store());
    scaleX = Settings::getCardScaleX(store());
    scaleY = Settings::getCardScaleY(store());
    faceType = Settings::getCardFaceType(store());
    CardSprite::sbPlaySE = Settings::isEnabledSound(store());
    CardSprite::sVolume = Settings::getVolume(store());
    CardSprite::setFaceType(faceType);
    ParticleUtil::setPath(Settings::getParticlePath(store()));

    setCardBack(store());
    setKeyEvent();
    setTapEvents();
    setBackground();
    setMenu();
    createStackCardItem();
    if (KeyboardPlay* keyboard = KeyboardPlay::create(this))
        addChild(keyboard, KeyboardPlay::Z_ORDER, KeyboardPlay::TAG);
    if (CardOutline* outline = CardOutline::create(this)) addChild(outline, CardOutline::Z_ORDER, CardOutline::TAG);

    pyramid = std::make_unique<Pyramid>(this);
    deck = std::make_unique<Deck>(this, stackCardBack2->getPosition(), stackCardBack1->getPosition());
    deck->setCardFlip(cardFlip);
    deck->setCallback([this] { deckAnimeEnd(); });

    const bool restored = resumes && resumeSavedGame();
    if (!restored) {
        unscheduleUpdate();
        if (!isRetry && ExtraSettings::isWinnableOnly(store())) {
            // A shuffle proven winnable, dealt card for card as a retry deals its deal.
            if (std::optional<std::vector<Card>> deal = solver::DealFinder().find()) {
                isRetry = true;
                dealOrder = *deal;
                cards = std::move(*deal);
            }
        }
        if (!isRetry) initCards();
        showInitCards();
    }
    setWinnabilityWarning(ExtraSettings::isWarnUnwinnable(store()));
    setWinningHints(ExtraSettings::isWinningHints(store()));

    dispStack();
    return true;
}

// ----------------------------------------------------------------------------------------------
// Building and maintenance
// ----------------------------------------------------------------------------------------------

void MainScene::setKeyEvent() {
    auto* listener = felt::KeyListener::create();
    listener->onKeyReleased = [this](felt::KeyCode code, felt::Event* event) { onKeyReleased(code, event); };
    Director::getInstance()->getEventDispatcher()->addListener(listener, this);
}

void MainScene::setTapEvents() {
    auto* listener = felt::TouchListener::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](felt::Touch* t, felt::Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](felt::Touch* t, felt::Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](felt::Touch* t, felt::Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](felt::Touch* t, felt::Event* e) { onTouchCancelled(t, e); };
    Director::getInstance()->getEventDispatcher()->addListener(listener, this);
}

void MainScene::setBackground() {
    addChild(TableBuilder::background(bgType, *store()), BACKGROUND_Z, BACKGROUND_TAG);
    const TableBuilder::TopBar top = TableBuilder::topBar(japanese(), time, [this] { onPauseCommand(); });
    addChild(top.bar, TOP_BAR_Z, TOP_BAR_TAG);
    setTimeLabel(top.clock);
    setPauseBtn(top.pause);
}

void MainScene::setItemsPos() {
    if (auto* bar = getChildByTag(TOP_BAR_TAG)) bar->setVisible(dispTime);

    const float width = Director::getInstance()->getWinSize().width;
    const float w = stackCardBack2 ? stackCardBack2->getContentSize().width : 0;
    const float h = stackCards ? stackCards->getContentSize().height : 0;
    const float y0 = h / 2 + 225;
    if (stackCards) stackCards->setPosition(width / 2 - w / 2 - 60, y0);
    if (stackCardBack1) stackCardBack1->setPosition(width / 2 + w / 2 + 60, y0);
    if (stackCardBack2) stackCardBack2->setPosition(width / 2 - w / 2 - 60, y0);
    if (auto* badge = getChildByTag(STACK_NUM_TAG)) badge->setPosition(width / 2, y0);
    if (drawMenuItem) drawMenuItem->setPosition(width / 2, 160);
}

void MainScene::scheduleUpdate() {
    timerRunning = true;
    Layer::scheduleUpdate();
    if (pauseBtn && moveStatus != MOVE_STATUS::NONE && moveStatus != MOVE_STATUS::CLEAR)
        pauseBtn->setEnabled(true);
}

void MainScene::unscheduleUpdate() {
    timerRunning = false;
    Layer::unscheduleUpdate();
    if (pauseBtn) pauseBtn->setEnabled(false);
}

void MainScene::update(float dt) {
    if (isPlaying(moveStatus)) {
        time += dt;
        if (timeLabel) timeLabel->setString(RankingUtil::getTimeStr(time));
    }
    // The card whose animation the scene waits for: once it has settled, the deal (if one was
    // running) has ended.
    if (animationCard && animationCard->getNumberOfRunningActions() == 0) {
        setAnimationCard(nullptr);
        if (moveStatus == MOVE_STATUS::NONE) {
            time = 0;
            isRetry = false;
            moveStatus = MOVE_STATUS::MOVE;
            unscheduleUpdate();
            watchPosition();
        }
    }
    // With no card to watch, nothing here needs a call before the clock's label changes (ever,
    // when the clock is not counting): a window's loop may sleep until then.
    if (!animationCard && timerRunning) {
        const float untilLabel = isPlaying(moveStatus) ? std::floor(time) + 1 - time : HUGE_VALF;
        Director::getInstance()->getScheduler()->setUpdateRest(this, untilLabel);
    }
}

void MainScene::enableUndoMenu(bool enabled) {
    if (undoMenu) undoMenu->setEnabled(enabled);
}

std::function<void(const bool&, const bool&)> MainScene::moveCallback() {
    return [this](const bool& cleared, const bool& topWasteUsed) { removedCardCB(cleared, topWasteUsed); };
}

// ----------------------------------------------------------------------------------------------
// Menu bar and stock area
// ----------------------------------------------------------------------------------------------

void MainScene::setCardBack(KeyValueStore* kv) {
    TableBuilder::applyCardBack(cardBgType, scaleX, scaleY, *kv);
}

void MainScene::setMenu() {
    TableBuilder::MenuCommands commands;
    commands.undo = [this] { onUndoCommand(); };
    commands.hint = [this] { onHintCommand(); };
    commands.newGame = [this] { onNewGameCommand(); };
    commands.settings = [this] { onSettingsCommand(); };
    commands.themes = [this] { onThemesCommand(); };
    const TableBuilder::MenuBar menu = TableBuilder::menuBar(japanese(), std::move(commands));
    addChild(menu.bar, MENU_BAR_Z);
    setUndoMenu(menu.undo);
    setHintMenu(menu.hint);
}

void MainScene::createStackCardItem() {
    const TableBuilder::StockArea area = TableBuilder::stockArea([this] { onDrawCommand(); });
    addChild(area.slotRight);
    setStackCardBack1(area.slotRight);
    addChild(area.badge, 0, STACK_NUM_TAG);
    setStackNumLabel(area.count);
    addChild(area.slotLeft);
    setStackCardBack2(area.slotLeft);
    addChild(area.draw);
    setDrawMenuItem(area.draw);
    addChild(area.pile);
    setStackCards(area.pile);
    setItemsPos();
}

void MainScene::dispStack() {
    if (!deck) return;
    if (drawMenuItem) drawMenuItem->setEnabled(deck->getCardCount() > 0);
    if (stackNumLabel) stackNumLabel->setString(std::to_string(deck->getRemain()));
    const bool hasStock = deck->getRemain() > 0;
    if (stockShown != hasStock) {
        stockShown = hasStock;
        if (stackCards) stackCards->setOpacity(stockShown ? 255 : 0);
    }
}

// ----------------------------------------------------------------------------------------------
// Touches and finished moves
// ----------------------------------------------------------------------------------------------

bool MainScene::isAnimation() const {
    // A move, draw or undo in flight counts in every state: an undo made while a hint is shown keeps
    // HINT, and a second undo or a draw let in before it ends took a card back twice.
    return animationCard || touchedCard || moveAnimating;
}

CardSprite* MainScene::getTouchCard(felt::Touch* touch) {
    const Vec2 point = touch->getLocation();
    if (CardSprite* card = deck->getTouchCard(point)) {
        touchedFromDeck = true;
        return card;
    }
    touchedFromDeck = false;
    return pyramid->getTouchCard(point);
}

bool MainScene::toDoMoveStatus(const MOVE_STATUS& result, const bool&, const Card&) {
    if (result == MOVE_STATUS::TINT) {
        moveStatus = MOVE_STATUS::TINT;
        return true;
    }
    if (result == MOVE_STATUS::MOVE) {
        moveAnimating = true;
        setTouchedCard(nullptr);
        enableUndoMenu(true);
        noteUnsavedChange();
        return true;
    }
    return false;
}

bool MainScene::onTouchBegan(felt::Touch* touch, felt::Event*) {
    endHint();
    if (moveStatus == MOVE_STATUS::TINT) {
        // This touch chooses among the highlighted partners and is not claimed itself.
        moveStatus = MOVE_STATUS::MOVE;
        setAnimationCardSprite(touchedCard);
        const int result = pyramid->tint(history, deck.get(), touchedCard, moveSpeed, !touchedFromDeck,
                                         touch->getLocation(), moveCallback());
        toDoMoveStatus(static_cast<MOVE_STATUS>(result), false, Card());
        setTouchedCard(nullptr);
        return false;
    }
    if (moveStatus == MOVE_STATUS::HINT) {
        pyramid->clearTint();
        moveStatus = MOVE_STATUS::MOVE;
        setAnimationCard(nullptr);
        setTouchedCard(nullptr);
    }
    // A won game takes no card: the shown waste cards stay until the clear display begins in the
    // next frame, and one taken up then would be held (and the clock run) after they are gone.
    if (isAnimation() || moveStatus == MOVE_STATUS::CLEAR) return false;
    CardSprite* card = getTouchCard(touch);
    if (!card) return false;
    tapCandidate = true;
    setTouchedCard(card);
    card->setLocalZOrder(2);
    touchedCardPos = card->getPosition();
    card->runAction(felt::TintTo::create(0, 179, 229, 252));
    return true;
}

void MainScene::onTouchMoved(felt::Touch* touch, felt::Event*) {
    if (touchedCard) touchedCard->touchMoved(touch->getDelta());
    if (tapCandidate && touchedCardPos.distance(touch->getLocation()) >= 70) tapCandidate = false;
}

void MainScene::onTouchEnded(felt::Touch*, felt::Event*) {
    if (!touchedCard) return;
    touchedCard->runAction(felt::TintTo::create(0, 255, 255, 255));
    setAnimationCardSprite(touchedCard);
    if (tapCandidate) {
        const int result = pyramid->autoMove(history, deck.get(), touchedCard, moveSpeed, !touchedFromDeck,
                                             touchedCardPos, moveCallback());
        if (toDoMoveStatus(static_cast<MOVE_STATUS>(result), false, Card())) return;
    }
    const int result =
        pyramid->drag(history, deck.get(), touchedCard, moveSpeed, !touchedFromDeck, moveCallback());
    if (toDoMoveStatus(static_cast<MOVE_STATUS>(result), false, Card())) return;
    // No pair: the card glides back to where it lay.
    touchedCard->moveTo(touchedCardPos, moveSpeed);
    setTouchedCard(nullptr);
}

void MainScene::onTouchCancelled(felt::Touch* touch, felt::Event* event) {
    onTouchEnded(touch, event);
}

void MainScene::removedCardCB(const bool& cleared, const bool& topWasteUsed) {
    moveAnimating = false;
    watchPosition();
    if (cleared) {
        moveStatus = MOVE_STATUS::CLEAR;
        if (pauseBtn) pauseBtn->setEnabled(false);
        if (undoMenu) undoMenu->setEnabled(false);
        if (hintMenu) hintMenu->setEnabled(false);
        unscheduleUpdate();
        setAnimationCard(nullptr);
        // The saved game is over now: it must not come back on the next start, since nothing is
        // written while the game is won.
        removeSavedGame();
        // The clear display starts in the next step of the actions, not inside this callback.
        runAction(felt::Sequence::create(felt::CallFunc::create([this] { dispClearedCB(); })));
        return;
    }
    if (topWasteUsed && deck->hasNext()) {
        moveAnimating = true;
        runAction(felt::Sequence::create(felt::DelayTime::create(0.2f), felt::CallFunc::create([this] {
                                             bool recycled = false;
                                             deck->draw(moveSpeed, recycled);
                                             dispStack();
                                         })));
        return;
    }
    if (deck->getCardCount() > 0) {
        dispStack();
        return;
    }
    if (pyramid->hasMoveableCard(checkInfo)) {
        dispStack();
        return;
    }
    const bool stockMove = deck->hasMoveable(checkInfo);
    dispStack();
    if (!stockMove) dispGameOver();
}

void MainScene::deckAnimeEnd() {
    const bool wasAnimating = moveAnimating;
    moveAnimating = false;
    watchPosition();
    if (!wasAnimating && moveStatus == MOVE_STATUS::MOVE) setAnimationCard(nullptr);
}

void MainScene::onDrawCommand() {
    // The button is faded out but may still be enabled on the clear display: it does nothing there.
    if (moveStatus == MOVE_STATUS::CLEAR || moveStatus == MOVE_STATUS::NONE) return;
    endHint();
    if (moveStatus == MOVE_STATUS::TINT || moveStatus == MOVE_STATUS::HINT) {
        pyramid->clearTint();
        moveStatus = MOVE_STATUS::MOVE;
        setAnimationCard(nullptr);
        setTouchedCard(nullptr);
    }
    if (isAnimation()) return;
    addDeck();
}

void MainScene::addDeck() {
    setAnimationCard(nullptr);
    moveAnimating = true;
    bool recycled = false;
    countPlay();
    Card* card = deck->draw(moveSpeed, recycled);
    enableUndoMenu(true);
    dispStack();
    noteUnsavedChange();
    if (card) {
        CardSprite::playSE();
        history.add(card);
        if (!timerRunning) scheduleUpdate();
        return;
    }
    // The waste went back into the stock: is any move left at all?
    if (pyramid->hasMoveableCard(checkInfo)) {
        history.add(recycled);
        return;
    }
    const bool stockMove = deck->hasMoveable(checkInfo);
    history.add(recycled);
    if (!stockMove) dispGameOver();
}

// ----------------------------------------------------------------------------------------------
// Undo
// ----------------------------------------------------------------------------------------------

void MainScene::onUndoCommand() {
    // The button is disabled on the clear display; the command refuses there as well.
    if (!isPlaying(moveStatus) || isAnimation() || !history.canUndo()) return;
    shownHint = ShownHint::NONE;
    if (winningHint) winningHint->forget();
    if (!timerRunning) scheduleUpdate();
    pyramid->clearTint();
    undo(history.undo());
    enableUndoMenu(isPlaying(moveStatus) && history.canUndo());
    noteUnsavedChange();
    watchPosition();
}

void MainScene::undo(const Command& command) {
    UndoReplay(*pyramid, *deck, moveAnimating).replay(command, moveSpeed);
    dispStack();
}

void MainScene::undoDeck(const Command& command) {
    UndoReplay(*pyramid, *deck, moveAnimating).undoDraw(command, moveSpeed);
    dispStack();
}

void MainScene::undoRemovedDeckCards(const Command& command, const float& fade) {
    UndoReplay(*pyramid, *deck, moveAnimating).undoWastePair(command, moveSpeed, fade);
    dispStack();
}

// ----------------------------------------------------------------------------------------------
// Clock, clear and dead end
// ----------------------------------------------------------------------------------------------

void MainScene::onPauseCommand() {
    if (isAnimation()) return;
    unscheduleUpdate();
}

void MainScene::dispGameOver() {
    MsgDlg* dialog = MsgDlg::create(
        language, ::caption(Caption::NO_MORE_MOVES, japanese()), ::caption(Caption::RETRY, japanese()),
        [this] { retryGame(); }, ::caption(Caption::NEW_GAME, japanese()), [this] { startNewGame(); });
    if (dialog) addChild(dialog, MESSAGE_Z, MSG_DLG_TAG);
}

void MainScene::dispClearedCB() {
    dispCleared(false);
}

void MainScene::dispCleared(bool restored) {
    // The counters, statistics and best time of the win, in both files or in neither.
    if (!restored) rankIndex = WinRecord::record(time, dispTime, store()).rank;
    if (!restored) noteGameWon();
    if (stackCards) stackCards->runAction(felt::FadeOut::create(0.15f));
    if (drawMenuItem) drawMenuItem->runAction(felt::FadeOut::create(0.15f));
    deck->removeAllCardsNoAnimation();
    removeChildByTag(STACK_NUM_TAG);
    // A restore removed the scene's listeners; the back key must still work here.
    if (restored) setKeyEvent();

    if (ClearDisplay* display = ClearDisplay::create(dealOrder, dispTime, time, rankIndex, language))
        addChild(display);
    if (CardSprite::sbPlaySE && !restored) {
        runAction(felt::Sequence::create(felt::DelayTime::create(0.2f),
                                         felt::CallFunc::create([] { playEffect("se/clear.ogg"); })));
    }
}

void MainScene::dispClearCardAnimation(felt::Node* layer) {
    ClearDisplay::dropCardsAfter(layer, dealOrder, 0.4f);
}

void MainScene::dispClearCardAnimationDelay(felt::Node* layer) {
    ClearDisplay::dropCards(layer, dealOrder);
}
