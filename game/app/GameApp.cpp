/*
 * Keeps one application object for the process and carries it through launch, background and
 * foreground. startGameApp fills the slot, onLaunch then prepares view, sounds and first scene,
 * and the two foreground handlers pause and resume the frame loop and audio around a save.
 */
#include "app/GameApp.h"

#include "felt/audio/Audio.h"
#include "felt/backend/View.h"
#include "felt/base/Log.h"
#include "felt/core/Director.h"
#include "felt/scene/Scene.h"
#include "scene/MainScene.h"

namespace {

// The process-wide owner of the application object.
std::unique_ptr<GameApp>& appSlot() {
    // Built on the first call, so it does not depend on the order in which other statics are
    // initialised.
    static std::unique_ptr<GameApp> app;
    return app;
}

const char* const kSoundEffects[] = {"se/card-turn-over1.ogg", "se/card-shuffle2.ogg", "se/clear.ogg",
                                     "se/card-put1.ogg"};

}  // namespace

GameApp* startGameApp() {
    felt::log::debug("main", "startGameApp: creating the application");
    // The new object exists before the old one goes, as when the host re-creates its activity.
    auto next = std::make_unique<GameApp>();
    // The slot already holds the new object when the old destructor runs. That destructor ends the
    // shared audio, so it has to finish before the new object's onLaunch preloads sounds.
    std::unique_ptr<GameApp> previous = std::move(appSlot());
    appSlot() = std::move(next);
    previous.reset();
    return appSlot().get();
}

GameApp* currentGameApp() { return appSlot().get(); }

void destroyGameApp() { appSlot().reset(); }

GameApp::~GameApp() { felt::Audio::shared().end(); }

felt::ContextAttributes GameApp::contextAttributes() const {
    felt::ContextAttributes attributes;
    attributes.red = attributes.green = attributes.blue = attributes.alpha = 8;
    attributes.depth = 24;
    attributes.stencil = 8;
    attributes.samples = 0;
    return attributes;
}

bool GameApp::onLaunch() {
    felt::Director* director = felt::Director::getInstance();
    // A view that already exists (the activity was re-created) stays in use.
    if (!director->getView()) director->setView(felt::View::create("tavolin8"));
    director->setDisplayStats(false);
    // About 1/60 of a second per frame.
    director->setAnimationInterval(0.016666668f);
    director->setDesignResolution(640, 960);

    for (const char* effect : kSoundEffects) felt::Audio::shared().preload(effect);

    // A given deal wins over the daily game, and the ordinary scene is the fallback when neither
    // is asked for or neither yields a scene.
    felt::Scene* scene = firstDeal_ ? MainScene::createRetryGame(*firstDeal_) : nullptr;
    if (!scene && firstDaily_) scene = MainScene::createDailyGame(CalendarDay::today());
    if (!scene) scene = MainScene::createScene();
    // Both requests count once: another launch of this object starts the ordinary scene.
    firstDeal_.reset();
    firstDaily_ = false;
    if (!scene) return false;
    director->runScene(scene);
    return true;
}

void GameApp::saveRunningGame() {
    if (MainScene* game = MainScene::running()) game->saveCardsInfo();
}

void GameApp::onEnterBackground() {
    // The frame loop stops first, so no further frame advances the game being saved.
    felt::Director::getInstance()->stopAnimation();
    saveRunningGame();
    felt::Audio::shared().pauseAll();
}

void GameApp::onEnterForeground() {
    // The save is not read back; the scene still in memory goes on.
    felt::Director::getInstance()->startAnimation();
    felt::Audio::shared().resumeAll();
}
