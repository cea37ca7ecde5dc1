#include "felt/backend/SdlSupport.h"

#include <SDL.h>
#include <SDL_image.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>

#include "felt/base/Log.h"

namespace felt::sdl {

namespace {

std::mutex initMutex;

}  // namespace

bool initCore() {
    std::lock_guard<std::mutex> lock(initMutex);
    static const bool ok = [] {
        SDL_SetMainReady();
        // SIGINT and SIGTERM are felt's (TerminationSignals): SDL must not turn them into its quit event.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_Init(0) != 0) {
            log::warning("felt", std::string("SDL_Init: ") + SDL_GetError());
            return false;
        }
        return true;
    }();
    return ok;
}

namespace {

// Drivers that make windows nobody sees.
bool showsNothing(const char* driver) {
    for (const char* invisible : {"offscreen", "dummy", "evdev"})
        if (SDL_strcasecmp(driver, invisible) == 0) return true;
    return false;
}

// SDL_VIDEODRIVER (or its hint) names `driver`: a comma-separated list of names.
bool askedFor(const char* driver) {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!asked) return false;
    const std::size_t length = std::strlen(driver);
    for (const char* item = asked; *item;) {
        const char* end = std::strchr(item, ',');
        const std::size_t size = end ? static_cast<std::size_t>(end - item) : std::strlen(item);
        if (size == length && SDL_strncasecmp(item, driver, length) == 0) return true;
        if (!end) break;
        item = end + 1;
    }
    return false;
}

int onDisplayLost(void*) {
    static const char line[] = "felt: lost the connection to the display (the X server went away); ending\n";
    // Async-signal-safe calls only: the program's state may be anywhere inside SDL and Xlib.
    ssize_t written = ::write(STDERR_FILENO, line, sizeof line - 1);
    (void)written;
    ::_exit(1);
}

}  // namespace

bool initVideo(std::string* why) {
    if (!initCore()) return false;
    std::lock_guard<std::mutex> lock(initMutex);
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        const std::string reason = std::string("no display: ") + SDL_GetError();
        if (why)
            *why = reason;
        else
            log::warning("felt", reason);
        return false;
    }
    // An X server that has only just started may turn the first connection away (seen under load,
    // one start in a few dozen): SDL then falls back to a driver that shows nothing. With an X
    // display named and no driver asked for, X11 is asked once more; a second refusal stands.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* display = std::getenv("DISPLAY");
    if (driver && showsNothing(driver) && !askedFor(driver) && display && *display) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        const bool x11 = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (!x11 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            if (why) *why = std::string("no display: ") + SDL_GetError();
            return false;
        }
    }
    return true;
}

std::string displayProblem() {
    std::string why;
    if (!initVideo(&why)) return why;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return "no display";
    if (showsNothing(driver) && !askedFor(driver))
        return std::string("no display (SDL fell back to its ") + driver + " video driver)";
    return "";
}

void handleDisplayLoss() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    // The libX11 SDL opened for its driver; RTLD_NOLOAD never loads another.
    void* x11 = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11) return;
    using Handler = int (*)(void*);
    using SetHandler = Handler (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(::dlsym(x11, "XSetIOErrorHandler"))) set(onDisplayLost);
    // The handle stays open: the handler must outlive every use of the library.
}

#ifndef __EMSCRIPTEN__
namespace {

// PulseAudio's clients (PipeWire's pulse server's too) reach the server through its socket, or at an
// address they are given.
bool pulseServerCanBeThere() {
    if (const char* server = std::getenv("PULSE_SERVER"); server && *server) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string user =
        runtime && *runtime ? std::string(runtime) : "/run/user/" + std::to_string(static_cast<long>(::getuid()));
    std::error_code ec;
    for (const std::string& socket : {user + "/pulse/native", std::string("/run/pulse/native"),
                                      std::string("/var/run/pulse/native")})
        if (std::filesystem::exists(socket, ec)) return true;
    return false;
}

}  // namespace
#endif

std::string audioDriverChoice() {
#ifdef __EMSCRIPTEN__
    return {};  // the browser's own driver alone
#else
    if (const char* asked = std::getenv("SDL_AUDIODRIVER"); asked && *asked) return {};
    if (pulseServerCanBeThere()) return {};
    std::string drivers;
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        const std::string name = SDL_GetAudioDriver(i);
        // The disk and dummy drivers are only ever taken when asked for by name.
        if (name == "pulseaudio" || name == "disk" || name == "dummy") continue;
        drivers += (drivers.empty() ? "" : ",") + name;
    }
    return drivers;
#endif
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

}  // namespace felt::sdl
