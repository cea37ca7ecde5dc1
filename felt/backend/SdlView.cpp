#include "felt/backend/SdlView.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "felt/backend/ImageFile.h"
#include "felt/backend/SdlRenderDevice.h"
#include "felt/backend/SdlSupport.h"
#include "felt/base/Log.h"
#include "felt/core/Director.h"
#include "felt/event/KeyCode.h"
#include "felt/io/FileService.h"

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
            return KeyCode::ESCAPE;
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
        case SDLK_LALT:
        case SDLK_RALT:
            return KeyCode::ALT;
        default:
            return KeyCode::UNKNOWN;
    }
}

unsigned modifiersOf(Uint16 mod) {
    return ((mod & KMOD_CTRL) ? MOD_CTRL : MOD_NONE) | ((mod & KMOD_SHIFT) ? MOD_SHIFT : MOD_NONE) |
           ((mod & KMOD_ALT) ? MOD_ALT : MOD_NONE);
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

constexpr Uint32 kFullscreenFlags = SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP;
// Of a window's top edge this much must lie on a display for it to open there: enough to take the
// title bar and drag the window back.
constexpr int kTitleBandHeight = 32;
constexpr int kTitleBandMinWidth = 64;

// The game's icon on the window, at 64 x 64 pixels (what title bars and task lists show; a larger
// one would send a quarter of a megabyte to the X server); a missing or unreadable file leaves the
// system's.
void setWindowIcon(SDL_Window* window) {
    constexpr int kIconSide = 64;
    const std::string path = FileService::shared().fullPathForAsset("icon/tavolin8.png");
    std::optional<Image> icon = loadImageFile(path);
    if (!icon || icon->width <= 0 || icon->height <= 0) return;
    SDL_Surface* full = SDL_CreateRGBSurfaceWithFormatFrom(icon->pixels.data(), icon->width, icon->height, 32,
                                                           icon->width * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, kIconSide, kIconSide, 32, SDL_PIXELFORMAT_RGBA32);
    if (full && small) {
        const bool scaled = icon->width > kIconSide && SDL_SoftStretchLinear(full, nullptr, small, nullptr) == 0;
        SDL_SetWindowIcon(window, scaled ? small : full);
    }
    if (small) SDL_FreeSurface(small);
    if (full) SDL_FreeSurface(full);
}

std::vector<SdlView::Area> usableDisplayAreas() {
    std::vector<SdlView::Area> areas;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect r{};
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0) areas.push_back({r.x, r.y, r.w, r.h});
    }
    return areas;
}

}  // namespace

WindowGeometry SdlView::placeOnDisplays(const WindowGeometry& wanted, const std::vector<Area>& displays) {
    WindowGeometry out = wanted;
    const Area screen = displays.empty() ? Area{0, 0, 640, 1000} : displays.front();
    // The display the window's top edge is on, the one with the most of it.
    const Area* home = nullptr;
    long best = 0;
    for (const Area& d : displays) {
        const long w = std::min<long>(long(wanted.x) + wanted.width, long(d.x) + d.width) - std::max(wanted.x, d.x);
        const long h = std::min<long>(long(wanted.y) + kTitleBandHeight, long(d.y) + d.height) - std::max(wanted.y, d.y);
        if (w >= std::min(kTitleBandMinWidth, wanted.width) && h >= kTitleBandHeight / 2 && w * h > best) {
            best = w * h;
            home = &d;
        }
    }
    const Area& on = home ? *home : screen;
    out.width = std::clamp(wanted.width, kMinWidth, std::max(kMinWidth, std::min(on.width, kMaxSide)));
    out.height = std::clamp(wanted.height, kMinHeight, std::max(kMinHeight, std::min(on.height, kMaxSide)));
    if (!home) {
        out.x = screen.x + (screen.width - out.width) / 2;
        out.y = screen.y + (screen.height - out.height) / 2;
    }
    return out;
}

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
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    Uint32 state = 0;
    bool fullscreen = false;
    if ((width <= 0 || height <= 0) && getStartGeometry()) {
        // Where the last run left it, as far as the displays of now allow.
        const WindowGeometry placed = placeOnDisplays(*getStartGeometry(), usableDisplayAreas());
        x = placed.x;
        y = placed.y;
        width = placed.width;
        height = placed.height;
        if (placed.maximized) state |= SDL_WINDOW_MAXIMIZED;
        fullscreen = placed.fullscreen;
    }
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
    width = std::clamp(width, kMinWidth, kMaxSide);
    height = std::clamp(height, kMinHeight, kMaxSide);
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // fingers arrive as finger events only
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Hidden until the first frame is drawn (present()), so the window never shows up empty.
    SDL_Window* window = SDL_CreateWindow(title.c_str(), x, y, width, height,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN | state);
    if (!window) {
        log::warning("felt", std::string("cannot open a window: ") + SDL_GetError());
        return nullptr;
    }
    // A window manager keeps to these; one that does not is answered in handleEvent (the largest).
    SDL_SetWindowMaximumSize(window, kMaxSide, kMaxSide);
    SDL_SetWindowMinimumSize(window, kMinWidth, kMinHeight);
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
    // The window's own place: SDL keeps the windowed one while it is fullscreen or maximised.
    view->normal_ = {x == SDL_WINDOWPOS_CENTERED ? 0 : x, y == SDL_WINDOWPOS_CENTERED ? 0 : y, width, height};
    if (!(state & SDL_WINDOW_MAXIMIZED)) SDL_GetWindowPosition(window, &view->normal_.x, &view->normal_.y);
    view->normalBefore_ = view->normal_;
    // Before the window shows: a window manager then maps it fullscreen at once.
    if (fullscreen) view->setFullscreen(true);
    sdl::handleDisplayLoss();
    return view;
}

SdlView::~SdlView() {
    if (const std::optional<WindowGeometry> geometry = getWindowGeometry()) noteClosedWindowGeometry(*geometry);
    void* renderer = device_ ? device_->getSdlRenderer() : nullptr;
    device_.reset();
    if (renderer) SDL_DestroyRenderer(static_cast<SDL_Renderer*>(renderer));
    if (window_) SDL_DestroyWindow(sdlWindow(window_));
    if (handCursor_) {
        SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_FreeCursor(static_cast<SDL_Cursor*>(handCursor_));
    }
}

std::optional<WindowGeometry> SdlView::getWindowGeometry() const {
    if (!window_) return std::nullopt;
    WindowGeometry geometry = normal_;
    geometry.fullscreen = isFullscreen();
    geometry.maximized = (SDL_GetWindowFlags(sdlWindow(window_)) & SDL_WINDOW_MAXIMIZED) != 0;
    return geometry;
}

void SdlView::noteNormalGeometry() {
    const Uint32 flags = SDL_GetWindowFlags(sdlWindow(window_));
    if (ownFullscreen_ || (flags & (kFullscreenFlags | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))) return;
    WindowGeometry now = normal_;
    SDL_GetWindowPosition(sdlWindow(window_), &now.x, &now.y);
    SDL_GetWindowSize(sdlWindow(window_), &now.width, &now.height);
    // The place of the frame around it: a window manager puts the frame where a new window asks to be,
    // so the next run's window opens exactly here.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(sdlWindow(window_), &top, &left, &bottom, &right) == 0) {
        now.x -= left;
        now.y -= top;
    }
    if (now == normal_) return;
    normalBefore_ = normal_;
    normal_ = now;
}

bool SdlView::isFullscreen() const {
    return window_ && (ownFullscreen_ || (SDL_GetWindowFlags(sdlWindow(window_)) & kFullscreenFlags) != 0);
}

void SdlView::setFullscreen(bool fullscreen) {
    if (!window_ || fullscreen == isFullscreen()) return;
    SDL_Window* window = sdlWindow(window_);
    Director::getInstance()->requestRedraw();
    if (ownFullscreen_) {
        // Back from covering the display: the frame and the window's own place again.
        ownFullscreen_ = false;
        SDL_SetWindowBordered(window, SDL_TRUE);
        SDL_SetWindowSize(window, normal_.width, normal_.height);
        SDL_SetWindowPosition(window, normal_.x, normal_.y);
        return;
    }
    if (fullscreen && !windowManagerAnswers()) {
        // Nobody would carry out the request (SDL would draw a screen's worth into the window as it
        // is): the window covers its display itself.
        SDL_Rect screen{};
        const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
        if (SDL_GetDisplayBounds(display, &screen) != 0 || screen.w <= 0 || screen.h <= 0) return;
        ownFullscreen_ = true;
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowPosition(window, screen.x, screen.y);
        SDL_SetWindowSize(window, std::min(screen.w, kMaxSide), std::min(screen.h, kMaxSide));
        return;
    }
    if (SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        log::warning("felt", std::string("cannot switch fullscreen: ") + SDL_GetError());
}

void SdlView::applyCursor(Cursor cursor) {
    if (cursor == Cursor::HAND && !handCursor_) handCursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    SDL_Cursor* shape = cursor == Cursor::HAND ? static_cast<SDL_Cursor*>(handCursor_) : SDL_GetDefaultCursor();
    if (shape) SDL_SetCursor(shape);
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
    const bool first = !shown_;
    if (first) {
        // Mapped once the frame is drawn and before it goes out, so the first thing on screen is
        // this frame.
        device_->drawKeptFrame();
        SDL_ShowWindow(sdlWindow(window_));
        shown_ = true;
    }
    device_->present();
    // Once the table shows: the icon is no reason to make the player wait for it.
    if (first) setWindowIcon(sdlWindow(window_));
}

Vec2 SdlView::toDesign(float windowX, float windowY) const {
    // Window coordinates may differ from drawable pixels (high-DPI): go through fractions.
    int w = 1, h = 1;
    SDL_GetWindowSize(sdlWindow(window_), &w, &h);
    const Size frame = getFrameSize();
    return Director::getInstance()->convertToDesign(
        {windowX / std::max(1, w) * frame.width, windowY / std::max(1, h) * frame.height});
}

bool SdlView::windowKey(const void* raw) {
    const SDL_KeyboardEvent& key = *static_cast<const SDL_KeyboardEvent*>(raw);
    const SDL_Keycode code = key.keysym.sym;
    if (key.type == SDL_KEYUP) {
        const auto it = std::find(swallowedKeys_.begin(), swallowedKeys_.end(), code);
        if (it == swallowedKeys_.end()) return false;
        swallowedKeys_.erase(it);
        return true;
    }
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    const bool toggle = code == SDLK_F11 || (alt && (code == SDLK_RETURN || code == SDLK_KP_ENTER));
    if (!toggle) return false;
    if (std::find(swallowedKeys_.begin(), swallowedKeys_.end(), code) == swallowedKeys_.end())
        swallowedKeys_.push_back(code);
    if (!key.repeat) setFullscreen(!isFullscreen());
    return true;
}

void SdlView::showWhileStopped() {
    // A loop stopped before its first frame (sent to the background at once) draws nothing until it
    // starts again: the window shows up anyway, or nobody could bring the game back.
    if (!shown_ && window_ && !Director::getInstance()->isAnimating()) {
        SDL_ShowWindow(sdlWindow(window_));
        shown_ = true;
        setWindowIcon(sdlWindow(window_));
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
    const Size frame = getFrameSize();
    auto fingerPoint = [&frame](const SDL_TouchFingerEvent& finger) {
        return Director::getInstance()->convertToDesign({finger.x * frame.width, finger.y * frame.height});
    };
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
                    else
                        noteNormalGeometry();
                    break;
                case SDL_WINDOWEVENT_MOVED:
                    noteNormalGeometry();
                    break;
                case SDL_WINDOWEVENT_MAXIMIZED:
                    // A size noted just before came with the maximising: the normal one is the earlier.
                    if (!(SDL_GetWindowFlags(sdlWindow(window_)) & kFullscreenFlags)) normal_ = normalBefore_;
                    break;
                case SDL_WINDOWEVENT_LEAVE:
                    mouseLeft();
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
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            if (mouseDown_)
                touchMoved(kMouseTouchId, toDesign(float(e.motion.x), float(e.motion.y)));
            else
                mouseMoved(toDesign(float(e.motion.x), float(e.motion.y)));
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            mouseScrolled(toDesign(float(e.wheel.mouseX), float(e.wheel.mouseY)),
                          {e.wheel.preciseX * flip, e.wheel.preciseY * flip});
            break;
        }
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && mouseDown_ && e.button.which != SDL_TOUCH_MOUSEID) {
                mouseDown_ = false;
                const Vec2 point = toDesign(float(e.button.x), float(e.button.y));
                touchEnded(kMouseTouchId, point);
                mouseMoved(point);  // hovering again, where the button came up
            }
            break;
        case SDL_FINGERDOWN:
            touchBegan(static_cast<int>(e.tfinger.fingerId & 0x7fffffff), fingerPoint(e.tfinger));
            break;
        case SDL_FINGERMOTION:
            touchMoved(static_cast<int>(e.tfinger.fingerId & 0x7fffffff), fingerPoint(e.tfinger));
            break;
        case SDL_FINGERUP:
            touchEnded(static_cast<int>(e.tfinger.fingerId & 0x7fffffff), fingerPoint(e.tfinger));
            break;
        case SDL_KEYDOWN:
            if (windowKey(&e.key)) break;
            setHeldModifiers(modifiersOf(e.key.keysym.mod));
            keyPressed(mapKey(e.key.keysym.sym), e.key.repeat != 0);
            break;
        case SDL_KEYUP:
            if (windowKey(&e.key)) break;
            setHeldModifiers(modifiersOf(e.key.keysym.mod));
            keyReleased(mapKey(e.key.keysym.sym));
            break;
        default:
            break;
    }
}

}  // namespace felt

// Last in the file: the X11 headers that SDL_syswm.h brings define macros (None, Bool, Status, ...)
// that the code above must not see.
#include <SDL_syswm.h>
#include <dlfcn.h>

namespace felt {

bool SdlView::windowManagerAnswers() const {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdlWindow(window_), &info) || info.subsystem != SDL_SYSWM_X11) return true;
    // SDL has libX11 loaded already; it is asked for by name, so the game does not link it.
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11) return true;
    using InternAtom = Atom (*)(Display*, const char*, Bool);
    using GetWindowProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                                      unsigned long*, unsigned char**);
    using Free = int (*)(void*);
    const auto intern = reinterpret_cast<InternAtom>(dlsym(x11, "XInternAtom"));
    const auto property = reinterpret_cast<GetWindowProperty>(dlsym(x11, "XGetWindowProperty"));
    const auto release = reinterpret_cast<Free>(dlsym(x11, "XFree"));
    bool answers = true;
    if (intern && property && release) {
        // A window manager of the desktop standard names its check window on the root window.
        Display* display = info.info.x11.display;
        const Atom check = intern(display, "_NET_SUPPORTING_WM_CHECK", True);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        answers = check != None &&
                  property(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success &&
                  type == XA_WINDOW && count == 1;
        if (data) release(data);
    }
    dlclose(x11);
    return answers;
#else
    return true;
#endif
}

}  // namespace felt
