// The director runs one scene at a time and drives the frame: queued functions, updates, actions,
// physics, drawing and the autorelease pool. It is a singleton living on the game thread; only
// perform() may be called from another thread.
//
// Ownership: the director retains the running scene. It owns the scheduler, the action manager and
// the event dispatcher. The view is installed with setView and owned by the director.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "felt/base/Geometry.h"
#include "felt/render/Renderer.h"

namespace felt {

class ActionManager;
class EventDispatcher;
class Node;
class Scene;
class Scheduler;
class View;

// How the design area is laid on the view.
enum class ResolutionPolicy {
    // Width and height scaled apart so that the design area fills the view exactly (a screen of
    // about the design's aspect: the phone).
    EXACT_FIT,
    // One scale for both axes, the largest at which the whole design area fits, centred: on a view
    // of another aspect the margins beside (or above and below) the design area show what the scene
    // draws there (the desktop window, any screen).
    SHOW_ALL,
};

class Director {
public:
    static Director* getInstance();
    // The director if it exists, without making one (destructors use it).
    static Director* peekInstance();
    // True on the thread that made the director (the game thread), and when there is none. Debug
    // builds assert it where a call from another thread would corrupt the scene graph.
    static bool isGameThread();
    // Tears the singleton down (tests, and the end of the program). The next getInstance() makes a
    // fresh one.
    static void destroyInstance();

    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;
    ~Director();

    // --- scenes ---------------------------------------------------------------------------------
    // Runs the first scene, or replaces the running one at once: the old scene gets onExit and
    // cleanup and is released after the frame.
    void runScene(Scene* scene);
    void replaceScene(Scene* scene) { runScene(scene); }
    Scene* getRunningScene() const { return runningScene_; }
    // Asks the loop to finish after this frame; the running scene exits.
    void end();
    bool isEnding() const { return ending_; }

    // --- the frame loop -------------------------------------------------------------------------
    // Stopped: the loop draws nothing and runs no updates (entering the background).
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return animating_; }
    // Seconds per frame (1/60 by default).
    void setAnimationInterval(float seconds);
    float getAnimationInterval() const { return animationInterval_; }
    void setDisplayStats(bool display) { displayStats_ = display; }
    bool isDisplayStats() const { return displayStats_; }

    // One frame of `dt` seconds: performed functions, scheduler, actions, physics, drawing (when
    // something changed or a screenshot is wanted), autorelease pool.
    void drawFrame(float dt);
    std::uint64_t getTotalFrames() const { return totalFrames_; }
    // The next frame draws even when nothing changed.
    void requestRedraw() { redrawRequested_ = true; }
    // The last frame drew something.
    bool didDrawLastFrame() const { return drewLastFrame_; }
    // Something will need a frame soon (a queued function, an update, an action, a change).
    bool hasPendingWork() const;
    // Seconds from the last frame until the next one is needed, for a loop that sleeps in between:
    // 0 when it is due at once (a queued function, a window's redraw, a running action, a moving body, an
    // update that runs every frame); the earliest update that rests or timer that waits
    // (Scheduler::secondsUntilDue) otherwise; infinity when nothing is pending at all.
    double secondsUntilNextFrame() const;

    // --- the game-thread queue (thread-safe) ----------------------------------------------------
    // Runs `function` once on the game thread before the next frame, in the order queued.
    void perform(std::function<void()> function);
    // perform() on the director of the moment, from any thread; dropped when there is none (the
    // engine was torn down while a worker was busy). Workers use this rather than getInstance().
    static void post(std::function<void()> function);

    // --- screen ---------------------------------------------------------------------------------
    // The view (owned); replaces and destroys the previous one.
    void setView(std::unique_ptr<View> view);
    View* getView() const { return view_.get(); }
    // Design resolution in points; the policy (exact fit unless chosen) says how it meets the view.
    void setDesignResolution(float width, float height);
    void setResolutionPolicy(ResolutionPolicy policy);
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    // The policy every director made from now on starts with (exact fit until set): a launcher's
    // choice for its whole process, which outlives the directors of its runs.
    static void setDefaultResolutionPolicy(ResolutionPolicy policy);
    // The design size (640 x 960 for the game).
    Size getWinSize() const { return designSize_; }
    // The part of the design area that is visible: all of it under both policies.
    Size getVisibleSize() const { return designSize_; }
    Vec2 getVisibleOrigin() const { return {0, 0}; }
    // The whole view in design points (origin bottom left): the design area and, with show-all on a
    // view of another aspect, the margins around it (a negative origin on the axis that has them).
    // The design area itself without a view.
    Rect getViewRect() const;
    // Where the design area lies in the view, in pixels (origin top left): the whole view with exact
    // fit; with show-all centred, its corner on whole pixels.
    Rect getViewport() const;
    // Pixels per design point across (the same down the screen with show-all): 1 without a view.
    float getViewportScale() const;
    // Maps design points to the view's pixels (y down).
    Transform2D getProjection() const;
    // Converts a point in view pixels (origin top left) to design points (origin bottom left); a
    // point in a margin lies outside the design area.
    Vec2 convertToDesign(Vec2 pixel) const;

    ActionManager* getActionManager() const { return actionManager_.get(); }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_.get(); }
    Scheduler* getScheduler() const { return scheduler_.get(); }
    Renderer& getRenderer() { return renderer_; }

    // Nodes that started actions, so the loop knows whether any still runs (Node calls these).
    void noteActionTarget(Node* node);
    void forgetNode(Node* node);

private:
    Director();
    void runPerformed();
    bool hasRunningActions() const;
    void render();

    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    std::thread::id gameThread_;
    std::unique_ptr<View> view_;
    Renderer renderer_;

    Scene* runningScene_ = nullptr;  // retained
    Size designSize_{640, 960};
    ResolutionPolicy policy_ = ResolutionPolicy::EXACT_FIT;
    float animationInterval_ = 1.0f / 60;
    bool animating_ = true;
    bool ending_ = false;
    bool displayStats_ = false;
    bool redrawRequested_ = true;
    bool drewLastFrame_ = false;
    std::uint64_t totalFrames_ = 0;
    mutable std::vector<Node*> actionTargets_;  // not retained: nodes leave it when destroyed

    mutable std::mutex performMutex_;
    std::vector<std::function<void()>> performQueue_;
    std::vector<std::function<void()>> performRunning_;
};

}  // namespace felt
