#include "felt/core/Director.h"

#include <algorithm>
#include <cmath>

#include "felt/action/ActionManager.h"
#include "felt/backend/View.h"
#include "felt/base/Ref.h"
#include "felt/core/Scheduler.h"
#include "felt/event/EventDispatcher.h"
#include "felt/physics/PhysicsWorld.h"
#include "felt/render/RenderDevice.h"
#include "felt/scene/Scene.h"

namespace felt {

namespace {
Director* instance = nullptr;
// What post() from worker threads reaches: cleared before a director starts to go away, under
// the mutex, while `instance` stays valid for the destructors that run during the teardown.
Director* postTarget = nullptr;
std::mutex postMutex;
ResolutionPolicy defaultPolicy = ResolutionPolicy::EXACT_FIT;
}  // namespace

Director* Director::getInstance() {
    if (!instance) {
        instance = new Director;
        std::lock_guard<std::mutex> lock(postMutex);
        postTarget = instance;
    }
    return instance;
}

Director* Director::peekInstance() {
    return instance;
}

void Director::destroyInstance() {
    Director* director = instance;
    if (!director) return;
    {
        std::lock_guard<std::mutex> lock(postMutex);
        postTarget = nullptr;
    }
    delete director;
    instance = nullptr;
}

void Director::post(std::function<void()> function) {
    std::lock_guard<std::mutex> lock(postMutex);
    if (postTarget) postTarget->perform(std::move(function));
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      eventDispatcher_(std::make_unique<EventDispatcher>()),
      gameThread_(std::this_thread::get_id()),
      policy_(defaultPolicy) {}

bool Director::isGameThread() {
    const Director* director = instance;
    return !director || director->gameThread_ == std::this_thread::get_id();
}

Director::~Director() {
    if (runningScene_) {
        Scene* scene = runningScene_;
        scene->onExit();
        scene->cleanup();
        runningScene_ = nullptr;
        scene->release();
    }
    AutoreleasePool::shared().drain();
    actionManager_->removeAllActions();
    eventDispatcher_->removeAllListeners();
    scheduler_->unscheduleAll();
    AutoreleasePool::shared().drain();
    // Dropped in the body, while every member is still whole: releasing nodes reaches back into
    // the scheduler and the action-target list.
    actionManager_.reset();
    eventDispatcher_.reset();
    AutoreleasePool::shared().drain();
    actionTargets_.clear();
    // Textures outlive the view in the caches; they upload again to the next device.
    if (view_ && RenderDevice::current() == view_->getRenderDevice()) RenderDevice::setCurrent(nullptr);
    view_.reset();
}

void Director::runScene(Scene* scene) {
    if (!scene || scene == runningScene_) return;
    scene->retain();
    Scene* old = runningScene_;
    runningScene_ = scene;
    if (old) {
        old->onExit();
        old->cleanup();
        // Released after the frame: code of the old scene may still be on the stack.
        old->autorelease();
    }
    scene->onEnter();
    Node::markSceneChanged();
}

void Director::end() {
    ending_ = true;
    if (view_) view_->requestClose();
}

void Director::stopAnimation() {
    animating_ = false;
}

void Director::startAnimation() {
    animating_ = true;
    redrawRequested_ = true;
}

void Director::setAnimationInterval(float seconds) {
    if (seconds > 0) animationInterval_ = seconds;
}

void Director::perform(std::function<void()> function) {
    if (!function) return;
    {
        std::lock_guard<std::mutex> lock(performMutex_);
        performQueue_.push_back(std::move(function));
    }
    // The view pointer is only changed on the game thread, which is the one being woken.
    if (View* view = view_.get()) view->wake();
}

void Director::runPerformed() {
    {
        std::lock_guard<std::mutex> lock(performMutex_);
        if (performQueue_.empty()) return;
        performRunning_.swap(performQueue_);
    }
    // Functions queued by these functions run before the frame after this one.
    for (auto& function : performRunning_) function();
    performRunning_.clear();
}

void Director::noteActionTarget(Node* node) {
    if (std::find(actionTargets_.begin(), actionTargets_.end(), node) == actionTargets_.end())
        actionTargets_.push_back(node);
}

void Director::forgetNode(Node* node) {
    std::erase(actionTargets_, node);
}

bool Director::hasRunningActions() const {
    if (!actionManager_) return false;
    std::erase_if(actionTargets_, [this](Node* node) {
        return actionManager_->getNumberOfRunningActionsInTarget(node) == 0;
    });
    return !actionTargets_.empty();
}

bool Director::hasPendingWork() const {
    {
        std::lock_guard<std::mutex> lock(performMutex_);
        if (!performQueue_.empty()) return true;
    }
    return redrawRequested_ || scheduler_->hasWork() || hasRunningActions() ||
           (runningScene_ && runningScene_->getPhysicsWorld() && runningScene_->getPhysicsWorld()->hasMovingBodies());
}

double Director::secondsUntilNextFrame() const {
    {
        std::lock_guard<std::mutex> lock(performMutex_);
        if (!performQueue_.empty()) return 0;
    }
    // A redraw is asked of a window only: a headless view draws when it is captured.
    const bool window = view_ && view_->getBackend() == ViewBackend::WINDOW;
    if ((redrawRequested_ && window) || hasRunningActions()) return 0;
    const PhysicsWorld* world = runningScene_ ? runningScene_->getPhysicsWorld() : nullptr;
    if (world && world->hasMovingBodies()) return 0;
    return scheduler_->secondsUntilDue();
}

void Director::drawFrame(float dt) {
    runPerformed();
    drewLastFrame_ = false;
    if (animating_ && !ending_) {
        scheduler_->update(dt);
        actionManager_->update(dt);
        if (runningScene_)
            if (PhysicsWorld* world = runningScene_->getPhysicsWorld()) world->step(dt);
        const bool changed = Node::takeSceneChanged();
        if ((changed || redrawRequested_) && view_ && view_->getBackend() == ViewBackend::WINDOW) render();
        // A headless view draws only when asked (capture): keep the change for then.
        if (changed && (!view_ || view_->getBackend() != ViewBackend::WINDOW)) Node::markSceneChanged();
        ++totalFrames_;
    }
    AutoreleasePool::shared().drain();
}

void Director::render() {
    redrawRequested_ = false;
    RenderDevice* device = view_ ? view_->getRenderDevice() : nullptr;
    if (!device) return;
    RenderDevice::setCurrent(device);
    device->setTarget(nullptr);
    device->clear({0, 0, 0, 255});
    renderer_.begin(*device, getProjection());
    if (runningScene_) runningScene_->visit(renderer_, getProjection(), 255);
    renderer_.end();
    view_->present();
    drewLastFrame_ = true;
}

void Director::setView(std::unique_ptr<View> view) {
    if (view_ && RenderDevice::current() == view_->getRenderDevice()) RenderDevice::setCurrent(nullptr);
    view_ = std::move(view);
    if (view_) RenderDevice::setCurrent(view_->getRenderDevice());
    redrawRequested_ = true;
}

void Director::setDesignResolution(float width, float height) {
    if (width > 0 && height > 0) designSize_ = {width, height};
    redrawRequested_ = true;
}

void Director::setDefaultResolutionPolicy(ResolutionPolicy policy) {
    defaultPolicy = policy;
}

void Director::setResolutionPolicy(ResolutionPolicy policy) {
    policy_ = policy;
    redrawRequested_ = true;
}

Rect Director::getViewport() const {
    const Size frame = view_ ? view_->getFrameSize() : designSize_;
    if (policy_ == ResolutionPolicy::EXACT_FIT || frame.width <= 0 || frame.height <= 0)
        return {0, 0, frame.width, frame.height};
    const float scale = std::min(frame.width / designSize_.width, frame.height / designSize_.height);
    const Size size{designSize_.width * scale, designSize_.height * scale};
    // Whole pixels for the corner: a texel edge then falls where it would at the window's origin.
    return {std::round((frame.width - size.width) / 2), std::round((frame.height - size.height) / 2), size.width,
            size.height};
}

float Director::getViewportScale() const {
    const Rect viewport = getViewport();
    return viewport.size.width > 0 ? viewport.size.width / designSize_.width : 1.0f;
}

Rect Director::getViewRect() const {
    const Size frame = view_ ? view_->getFrameSize() : designSize_;
    const Rect viewport = getViewport();
    if (viewport.size.width <= 0 || viewport.size.height <= 0) return {0, 0, designSize_.width, designSize_.height};
    const float sx = viewport.size.width / designSize_.width;
    const float sy = viewport.size.height / designSize_.height;
    // The margin below the design area is the frame's height less the viewport's bottom edge.
    const float below = frame.height - viewport.origin.y - viewport.size.height;
    return {-viewport.origin.x / sx, -below / sy, frame.width / sx, frame.height / sy};
}

Transform2D Director::getProjection() const {
    const Rect viewport = getViewport();
    if (viewport.size.width <= 0 || viewport.size.height <= 0) return {1, 0, 0, -1, 0, designSize_.height};
    const float sx = viewport.size.width / designSize_.width;
    const float sy = viewport.size.height / designSize_.height;
    // Design y runs up from the bottom, pixel y down from the top.
    return {sx, 0, 0, -sy, viewport.origin.x, viewport.origin.y + viewport.size.height};
}

Vec2 Director::convertToDesign(Vec2 pixel) const {
    return getProjection().inverse().apply(pixel);
}

}  // namespace felt
