// The application object of the game: configures the view, preloads the card sounds, runs the game
// scene, and saves the game in progress whenever the app leaves the foreground. It holds no game
// state of its own.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "cards/Card.h"
#include "felt/core/Application.h"

class GameApp : public felt::Application {
public:
    GameApp() = default;
    // Shuts the sound engine down (all sounds stopped, resources released).
    ~GameApp() override;

    bool onLaunch() override;
    // Stops the frame loop, saves the running game through the tag-1 MainScene, pauses the sounds.
    void onEnterBackground() override;
    // Restarts the frame loop and resumes the paused sounds.
    void onEnterForeground() override;
    // 8-bit RGBA, 24-bit depth, 8-bit stencil, no multisampling.
    felt::ContextAttributes contextAttributes() const override;

    // The first game deals these 52 cards (in deal order) instead of a shuffle, through the scene's
    // retry path. Used by the launcher's --deal and by tests.
    void setFirstDeal(std::vector<Card> deal) { firstDeal_ = std::move(deal); }
    // The first game is today's deal of the day (the launcher's --daily).
    void setFirstDaily(bool daily) { firstDaily_ = daily; }

    // The save step of entering the background: the running scene's child with tag 1, when it is a
    // MainScene, writes the saved game. Does nothing for any other scene.
    static void saveRunningGame();

private:
    std::optional<std::vector<Card>> firstDeal_;
    bool firstDaily_ = false;
};

// The native start-up hook: logs one debug line under the tag "main" and creates the application
// object, replacing (after the new one exists) the one a previous call made.
GameApp* startGameApp();
// The application object the hook made last, or none.
GameApp* currentGameApp();
// Destroys the application object (the end of the process, and tests).
void destroyGameApp();
