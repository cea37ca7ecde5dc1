#include "felt/backend/SdlView.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "felt/backend/SdlRenderDevice.h"
#include "felt/backend/SdlSupport.h"
#include "felt/base/Log.h"
#include "felt/core/Director.h"
#include "felt/event/KeyCode.h"

namespace felt {

namespace {

SDL_Window* sdlWindow(void* w) {
    return static_cast<SDL_Window*>(w);
}

// The mouse is one more finger with an id no SDL finger uses.
constexpr int kMouseTouchId = -1;

KeyCode mapKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::NUM_0) + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::BACK;
        case SDLK_MENU:
        case SDLK_APPLICATION:
            return KeyCode::MENU;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::ENTER;
        case SDLK_SPACE:
            return KeyCode::SPACE;
        case SDLK_TAB:
            return KeyCode::TAB;
        case SDLK_BACKSPACE:
            return KeyCode::BACKSPACE;
        case SDLK_DELETE:
            return KeyCode::DELETE;
        case SDLK_UP:
            return KeyCode::UP;
        case SDLK_DOWN:
            return KeyCode::DOWN;
        case SDLK_LEFT:
            return KeyCode::LEFT;
        case SDLK_RIGHT:
            return KeyCode::RIGHT;
        case SDLK_HOME:
            return KeyCode::HOME;
        case SDLK_END:
            return KeyCode::END;
        case SDLK_PAGEUP:
            return KeyCode::PAGE_UP;
        case SDLK_PAGEDOWN:
            return KeyCode::PAGE_DOWN;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return KeyCode::CTRL;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return KeyCode::SHIFT;
        default:
            return KeyCode::UNKNOWN;
    }
}

// True when the machine has no GPU render node: the accelerated renderer would be a software
// OpenGL. SDL_RENDER_DRIVER, when set, chooses instead.
bool preferSoftwareRenderer() {
    if (const char* driver = SDL_getenv("SDL_RENDER_DRIVER"); driver && *driver) return false;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return false;
    return true;
}

}  // namespace

std::unique_ptr<SdlView> SdlView::create(const std::string& title, const ContextAttributes& attributes,
                                         int width, int height) {
    if (!sdl::initVideo()) return nullptr;
    // A window on the offscreen driver would run unseen (the launcher says so before it gets here).
    if (const std::string problem = sdl::displayProblem(); !problem.empty()) {
        log::warning("felt", problem);
        return nullptr;
    }
    // Used when the renderer is OpenGL based; other renderers ignore them.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attributes.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attributes.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attributes.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attributes.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attributes.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attributes.stencil);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, attributes.samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, attributes.samples);
    if (width <= 0 || height <= 0) {
        // 2:3 like the design area, 90 % of the usable display height.
        SDL_Rect usable{0, 0, 640, 960};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 640, 1000};
        height = std::max(240, static_cast<int>(usable.h * 0.9));
        width = height * 2 / 3;
        if (width > usable.w) {
            width = std::max(160, static_cast<int>(usable.w * 0.9));
            height = width * 3 / 2;
        }
    }
    width = std::min(width, kMaxSide);
    height = std::min(height, kMaxSide);
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // fingers arrive as finger events only
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Hidden until the first frame is drawn (present()), so the window never shows up empty.
    SDL_Window* window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!window) {
        log::warning("felt", std::string("cannot open a window: ") + SDL_GetError());
        return nullptr;
    }
    // A window manager keeps to this; one that does not is answered in handleEvent.
    SDL_SetWindowMaximumSize(window, kMaxSide, kMaxSide);
    SDL_Renderer* renderer = nullptr;
    if (preferSoftwareRenderer()) {
        // Without a GPU, OpenGL is Mesa's software rasteriser: over 100 ms to start and slower per
        // frame than SDL's own software renderer writing straight to the window (X shared memory).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        log::warning("felt", std::string("cannot draw into the window: ") + SDL_GetError());
        SDL_DestroyWindow(window);
        return nullptr;
    }
    // Making the renderer may hide and show the window again: those are not the user's doing.
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_WINDOWEVENT);
    std::unique_ptr<SdlView> view(new SdlView);
    view->window_ = window;
    view->device_ = std::make_unique<SdlRenderDevice>(renderer);
    view->wakeEvent_ = SDL_RegisterEvents(1);
    sdl::handleDisplayLoss();
    return view;
}

SdlView::~SdlView() {
    void* renderer = device_ ? device_->getSdlRenderer() : nullptr;
    device_.reset();
    if (renderer) SDL_DestroyRenderer(static_cast<SDL_Renderer*>(renderer));
    if (window_) SDL_DestroyWindow(sdlWindow(window_));
}

RenderDevice* SdlView::getRenderDevice() {
    return device_.get();
}

Size SdlView::getFrameSize() const {
    return device_ ? device_->getOutputSize() : Size{};
}

void SdlView::wake() {
    if (wakeEvent_ == static_cast<std::uint32_t>(-1) || wakeEvent_ == 0) return;
    SDL_Event event{};
    event.type = wakeEvent_;
    SDL_PushEvent(&event);  // thread-safe
}

void SdlView::present() {
    if (!device_) return;
    if (!shown_) {
        // Mapped once the frame is drawn and before it goes out, so the first thing on screen is
        // this frame.
        device_->drawKeptFrame();
        SDL_ShowWindow(sdlWindow(window_));
        shown_ = true;
    }
    device_->present();
}

Vec2 SdlView::toDesign(float windowX, float windowY) const {
    // Window coordinates may differ from drawable pixels (high-DPI): go through fractions.
    int w = 1, h = 1;
    SDL_GetWindowSize(sdlWindow(window_), &w, &h);
    const Size design = Director::getInstance()->getWinSize();
    return {windowX / std::max(1, w) * design.width, (1 - windowY / std::max(1, h)) * design.height};
}

void SdlView::showWhileStopped() {
    // A loop stopped before its first frame (sent to the background at once) draws nothing until it
    // starts again: the window shows up anyway, or nobody could bring the game back.
    if (!shown_ && window_ && !Director::getInstance()->isAnimating()) {
        SDL_ShowWindow(sdlWindow(window_));
        shown_ = true;
    }
}

namespace {
// The next event (left in the queue when `event` is null), waiting as long as `timeoutSeconds`
// says (negative: without a limit); true when there is one.
bool nextEvent(SDL_Event* event, double timeoutSeconds) {
    if (timeoutSeconds < 0) return SDL_WaitEvent(event) != 0;
    const int timeoutMs = static_cast<int>(std::ceil(timeoutSeconds * 1000));
    return timeoutMs > 0 ? SDL_WaitEventTimeout(event, timeoutMs) != 0 : SDL_PollEvent(event) != 0;
}
}  // namespace

bool SdlView::waitForEvent(double timeoutSeconds) {
    showWhileStopped();
    return nextEvent(nullptr, timeoutSeconds);
}

void SdlView::processEvents(double timeoutSeconds) {
    showWhileStopped();
    SDL_Event event;
    bool have = nextEvent(&event, timeoutSeconds);
    while (have) {
        handleEvent(&event);
        have = SDL_PollEvent(&event) != 0;
    }
}

void SdlView::handleEvent(const void* raw) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
    const Size design = Director::getInstance()->getWinSize();
    switch (e.type) {
        case SDL_QUIT:
            setInBackground(true);
            requestClose();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // Resized past the limit by someone who ignores it (xdotool, a tiling manager): back
                    // to the limit before anything draws at that size.
                    if (e.window.data1 > kMaxSide || e.window.data2 > kMaxSide)
                        SDL_SetWindowSize(sdlWindow(window_), std::min<int>(e.window.data1, kMaxSide),
                                          std::min<int>(e.window.data2, kMaxSide));
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    setInBackground(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    setInBackground(false);
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    setInBackground(true);
                    requestClose();
                    break;
                default:
                    break;
            }
            Director::getInstance()->requestRedraw();
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                mouseDown_ = true;
                touchBegan(kMouseTouchId, toDesign(float(e.button.x), float(e.button.y)));
            }
            break;
        case SDL_MOUSEMOTION:
            if (mouseDown_ && e.motion.which != SDL_TOUCH_MOUSEID)
                touchMoved(kMouseTouchId, toDesign(float(e.motion.x), float(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && mouseDown_ && e.button.which != SDL_TOUCH_MOUSEID) {
                mouseDown_ = false;
                touchEnded(kMouseTouchId, toDesign(float(e.button.x), float(e.button.y)));
            }
            break;
        case SDL_FINGERDOWN:
            touchBegan(static_cast<int>(e.tfinger.fingerId & 0x7fffffff),
                       {e.tfinger.x * design.width, (1 - e.tfinger.y) * design.height});
            break;
        case SDL_FINGERMOTION:
            touchMoved(static_cast<int>(e.tfinger.fingerId & 0x7fffffff),
                       {e.tfinger.x * design.width, (1 - e.tfinger.y) * design.height});
            break;
        case SDL_FINGERUP:
            touchEnded(static_cast<int>(e.tfinger.fingerId & 0x7fffffff),
                       {e.tfinger.x * design.width, (1 - e.tfinger.y) * design.height});
            break;
        case SDL_KEYDOWN:
            keyPressed(mapKey(e.key.keysym.sym), e.key.repeat != 0);
            break;
        case SDL_KEYUP:
            keyReleased(mapKey(e.key.keysym.sym));
            break;
        default:
            break;
    }
}

}  // namespace felt
