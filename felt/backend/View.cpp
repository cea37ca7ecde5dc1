/*
 * Turns what a window backend reports into game input and picks which backend to create. Touch,
 * key and wheel input is told to the input observer, then sent through the director's event
 * dispatcher; pointer movement goes to the dispatcher alone. Each view keeps its own table of
 * fingers that are down, its modifier keys and its background state, while the backend choice,
 * observer and window geometries are shared by the whole process. Going to the background empties
 * the touch table and the modifiers before the application's hook runs.
 */
#include "felt/backend/View.h"

#include <unordered_map>

#include "felt/backend/HeadlessView.h"
#include "felt/backend/SdlSupport.h"
#include "felt/backend/SdlView.h"
#include "felt/base/Ref.h"
#include "felt/core/Application.h"
#include "felt/core/Director.h"
#include "felt/event/EventDispatcher.h"
#include "felt/event/Touch.h"
#include "felt/render/RenderDevice.h"

namespace felt {

namespace {
ViewBackend defaultBackend = ViewBackend::WINDOW;
std::function<void(const InputEvent&)> inputObserver;
std::optional<WindowGeometry> startGeometry;
std::optional<WindowGeometry> closedGeometry;

void notify(InputEvent::Type type, int id = 0, Vec2 point = {}, KeyCode key = KeyCode::UNKNOWN,
            bool repeat = false, Vec2 steps = {}) {
    // Calling an empty std::function throws, so nothing is sent until an observer is set.
    if (inputObserver) inputObserver(InputEvent{type, id, point, key, repeat, steps});
}
}  // namespace

void View::setInputObserver(std::function<void(const InputEvent&)> observer) {
    inputObserver = std::move(observer);
}

// Fingers now down, by id. An entry lives from touchBegan until the touch ends or is cancelled.
struct View::Active {
    std::unordered_map<int, RefPtr<Touch>> touches;
};

std::unique_ptr<View> View::create(const std::string& title) {
    if (defaultBackend == ViewBackend::HEADLESS) return std::make_unique<HeadlessView>();
    // Without an application the window gets default context attributes. SdlView::create may
    // return nullptr, which is passed on to the caller.
    const Application* app = Application::getInstance();
    return SdlView::create(title, app ? app->contextAttributes() : ContextAttributes{});
}

std::string View::windowProblem() {
    return sdl::displayProblem();
}

void View::setStartGeometry(std::optional<WindowGeometry> geometry) {
    startGeometry = geometry;
}
std::optional<WindowGeometry> View::getStartGeometry() {
    return startGeometry;
}
std::optional<WindowGeometry> View::closedWindowGeometry() {
    return closedGeometry;
}
void View::noteClosedWindowGeometry(const WindowGeometry& geometry) {
    closedGeometry = geometry;
}

void View::setDefaultBackend(ViewBackend backend) {
    defaultBackend = backend;
}
ViewBackend View::getDefaultBackend() {
    return defaultBackend;
}

View::View() : active_(std::make_unique<Active>()) {}
// Defined here because unique_ptr needs the complete Active type to delete it.
View::~View() = default;

void View::present() {
    if (RenderDevice* device = getRenderDevice()) device->present();
}

Touch* View::findTouch(int id) {
    auto it = active_->touches.find(id);
    return it == active_->touches.end() ? nullptr : it->second.get();
}

void View::touchBegan(int id, Vec2 point) {
    notify(InputEvent::Type::TOUCH_BEGAN, id, point);
    // A second began for a finger already down ends the stale one first.
    if (findTouch(id)) touchCancelled(id, point);
    auto* touch = new Touch(id, point);
    active_->touches[id] = touch;
    touch->release();  // the map holds it
    // A listener may cause this touch to be cancelled, which drops the map's reference; this one
    // keeps it alive until dispatch returns.
    RefPtr<Touch> hold(touch);
    Director::getInstance()->getEventDispatcher()->dispatchTouchBegan(touch);
    Director::getInstance()->requestRedraw();
}

void View::touchMoved(int id, Vec2 point) {
    // An id that is not down is ignored, such as a finger still moving after setInBackground
    // cancelled it.
    RefPtr<Touch> touch(findTouch(id));
    if (!touch) return;
    notify(InputEvent::Type::TOUCH_MOVED, id, point);
    touch->setLocation(point);
    Director::getInstance()->getEventDispatcher()->dispatchTouchMoved(touch.get());
    Director::getInstance()->requestRedraw();
}

void View::touchEnded(int id, Vec2 point) {
    RefPtr<Touch> touch(findTouch(id));
    if (!touch) return;
    notify(InputEvent::Type::TOUCH_ENDED, id, point);
    // Erased before dispatch, so listeners already find the id free; the local reference keeps the
    // touch alive.
    active_->touches.erase(id);
    touch->setLocation(point);
    Director::getInstance()->getEventDispatcher()->dispatchTouchEnded(touch.get());
    Director::getInstance()->requestRedraw();
}

void View::touchCancelled(int id, Vec2 point) {
    RefPtr<Touch> touch(findTouch(id));
    if (!touch) return;
    notify(InputEvent::Type::TOUCH_CANCELLED, id, point);
    active_->touches.erase(id);
    touch->setLocation(point);
    Director::getInstance()->getEventDispatcher()->dispatchTouchCancelled(touch.get());
    Director::getInstance()->requestRedraw();
}

void View::keyPressed(KeyCode code, bool repeat) {
    notify(InputEvent::Type::KEY_PRESSED, 0, {}, code, repeat);
    // Updated before dispatch: a modifier's own press arrives with its bit set, and its release
    // with the bit cleared.
    modifiers_ |= modifierOf(code);
    Director::getInstance()->getEventDispatcher()->dispatchKey(code, true, repeat, modifiers_);
    Director::getInstance()->requestRedraw();
}

void View::keyReleased(KeyCode code) {
    notify(InputEvent::Type::KEY_RELEASED, 0, {}, code);
    modifiers_ &= ~modifierOf(code);
    Director::getInstance()->getEventDispatcher()->dispatchKey(code, false, false, modifiers_);
    Director::getInstance()->requestRedraw();
}

void View::setCursor(Cursor cursor) {
    if (cursor == cursor_) return;
    cursor_ = cursor;
    applyCursor(cursor);
}

void View::mouseMoved(Vec2 point) {
    pointer_ = point;
    Director::getInstance()->getEventDispatcher()->dispatchMouseMoved(point);
}

void View::mouseLeft() {
    pointer_.reset();
}

bool View::mouseScrolled(Vec2 point, Vec2 steps) {
    if (steps.x == 0 && steps.y == 0) return false;
    notify(InputEvent::Type::WHEEL, 0, point, KeyCode::UNKNOWN, false, steps);
    const bool scrolled = Director::getInstance()->getEventDispatcher()->dispatchMouseScrolled(point, steps);
    // Redraws only when a listener used the wheel, unlike touches and keys, which always ask for
    // one.
    if (scrolled) Director::getInstance()->requestRedraw();
    return scrolled;
}

void View::setInBackground(bool background) {
    // Repeated reports of the same state stop here, so losing focus and then minimising runs the
    // background hook once.
    if (background == inBackground_) return;
    inBackground_ = background;
    if (background) {
        // A key let go while another window has the focus may never be reported here, and its
        // modifier would stay set.
        modifiers_ = MOD_NONE;
        // Fingers that were down will never lift in this session.
        std::vector<int> ids;
        // The ids are copied first because touchCancelled erases from the map being walked. Each
        // is looked up again, since a listener may have ended another touch meanwhile. With two
        // fingers down the observer hears two cancels, then BACKGROUND.
        for (const auto& [id, touch] : active_->touches) ids.push_back(id);
        for (int id : ids)
            if (Touch* t = findTouch(id)) touchCancelled(id, t->getLocation());
        notify(InputEvent::Type::BACKGROUND);
        if (onEnterBackground) onEnterBackground();
    } else {
        notify(InputEvent::Type::FOREGROUND);
        if (onEnterForeground) onEnterForeground();
    }
}

}  // namespace felt
