#include "felt/backend/web/BrowserLoop.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>

#include "felt/backend/View.h"
#include "felt/base/Log.h"
#include "felt/core/Application.h"
#include "felt/core/Director.h"
#include "felt/scene/RenderTexture.h"

namespace felt::web {

namespace {

struct Loop {
    double last = 0;  // seconds (the page's clock) of the last frame or rest
    int canvasWidth = 0, canvasHeight = 0;
    bool ended = false;
    unsigned long long drawn = 0;  // frames that drew something
};
Loop loop;

double seconds() {
    return emscripten_get_now() / 1000.0;
}

void endGame() {
    loop.ended = true;
    emscripten_cancel_main_loop();
    // As the desktop application's end: image saves finish and answer while the scene is there, then
    // the scene exits with the director.
    for (int round = 0; round < 8; ++round) {
        RenderTexture::waitForSaves();
        RenderTexture::runFinishedSaves();
        if (!RenderTexture::isSaving()) break;
    }
    Director::destroyInstance();
    EM_ASM({
        if (Module.onGameEnded) Module.onGameEnded();
    });
}

void frame() {
    if (loop.ended) return;
    Director* director = Director::getInstance();
    View* view = director->getView();
    view->processEvents(0);
    if (view->shouldClose() || director->isEnding()) {
        endGame();
        return;
    }
    // The canvas follows the page's size (SDL sets its pixels from its CSS size): draw it again.
    int width = 0, height = 0;
    emscripten_get_canvas_element_size("#canvas", &width, &height);
    if (width != loop.canvasWidth || height != loop.canvasHeight) {
        loop.canvasWidth = width;
        loop.canvasHeight = height;
        director->requestRedraw();
    }
    const double now = seconds();
    if (!director->isAnimating() || !director->hasPendingWork()) {
        // No frame; a stopped loop (the background) still runs queued functions. The clock restarts
        // from here.
        if (!director->isAnimating()) director->drawFrame(0);
        loop.last = now;
        return;
    }
    const double step = std::min(now - loop.last, 0.25);
    loop.last = now;
    director->drawFrame(static_cast<float>(step));
    if (director->didDrawLastFrame() && loop.drawn++ == 0) {
        // The page's clock (from the start of the navigation) at the first frame on the canvas.
        EM_ASM({ Module.firstFrameTime = performance.now(); });
    }
}

}  // namespace

int runInBrowser(Application& app) {
    View::setDefaultBackend(ViewBackend::WINDOW);
    EM_ASM({ Module.launchStartTime = performance.now(); });
    if (!app.onLaunch()) return 1;
    EM_ASM({ Module.launchEndTime = performance.now(); });
    Director* director = Director::getInstance();
    View* view = director->getView();
    if (!view) {
        log::write(log::Priority::ERROR, "felt", "no canvas could be opened");
        return 1;
    }
    view->onEnterBackground = [&app] { app.onEnterBackground(); };
    view->onEnterForeground = [&app] { app.onEnterForeground(); };
    // The page's lifecycle stands for SDL's focus and visibility events (setPageHidden); its size
    // changes still reach the renderer.
    SDL_SetEventFilter(
        [](void*, SDL_Event* event) -> int {
            if (event->type != SDL_WINDOWEVENT) return 1;
            switch (event->window.event) {
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_CLOSE:
                    return 0;
                default:
                    return 1;
            }
        },
        nullptr);
    loop.last = seconds() - director->getAnimationInterval();
    // Never returns: the browser calls frame() before each repaint from now on.
    emscripten_set_main_loop(frame, 0, 1);
    return 0;
}

void setPageHidden(bool hidden) {
    Director* director = Director::peekInstance();
    if (loop.ended || !director || !director->getView()) return;
    director->getView()->setInBackground(hidden);
    if (!hidden) loop.last = seconds();
}

}  // namespace felt::web

extern "C" {
// The page's lifecycle handlers (web/pre.js) call this.
EMSCRIPTEN_KEEPALIVE void felt_web_page_hidden(int hidden) {
    felt::web::setPageHidden(hidden != 0);
}
// For measurements in the page: the frames that drew something so far.
EMSCRIPTEN_KEEPALIVE double felt_web_frames_drawn() {
    return static_cast<double>(felt::web::loop.drawn);
}
}
