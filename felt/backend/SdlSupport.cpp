#include "felt/backend/SdlSupport.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <mutex>

#include "felt/base/Log.h"

namespace felt::sdl {

namespace {
std::mutex initMutex;
}

bool initCore() {
    std::lock_guard<std::mutex> lock(initMutex);
    static const bool ok = [] {
        SDL_SetMainReady();
        if (SDL_Init(0) != 0) {
            log::warning("felt", std::string("SDL_Init: ") + SDL_GetError());
            return false;
        }
        return true;
    }();
    return ok;
}

bool initVideo() {
    if (!initCore()) return false;
    std::lock_guard<std::mutex> lock(initMutex);
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log::warning("felt", std::string("no display: ") + SDL_GetError());
        return false;
    }
    return true;
}

bool initImage() {
    std::lock_guard<std::mutex> lock(initMutex);
    static const bool ok = [] {
        const int want = IMG_INIT_PNG | IMG_INIT_JPG;
        if ((IMG_Init(want) & want) != want) log::warning("felt", std::string("IMG_Init: ") + IMG_GetError());
        return true;
    }();
    return ok;
}

bool initFonts() {
    std::lock_guard<std::mutex> lock(initMutex);
    static const bool ok = [] {
        if (TTF_Init() != 0) {
            log::warning("felt", std::string("TTF_Init: ") + TTF_GetError());
            return false;
        }
        return true;
    }();
    return ok;
}

}  // namespace felt::sdl
