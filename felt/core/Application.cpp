#include "felt/core/Application.h"

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "felt/audio/Audio.h"
#include "felt/backend/HeadlessView.h"
#include "felt/backend/Screenshot.h"
#include "felt/backend/View.h"
#include "felt/base/Log.h"
#include "felt/core/Director.h"
#include "felt/core/TerminationSignals.h"
#include "felt/scene/RenderTexture.h"

namespace felt {

namespace {
Application* instance = nullptr;
// Allocations of this size and more are mapped from the system on their own (glibc's default start).
constexpr int kDirectAllocationBytes = 128 * 1024;
std::optional<Language> languageOverride;
}  // namespace

Application* Application::getInstance() {
    return instance;
}

Application::Application() {
    instance = this;
#if defined(__GLIBC__)
    // Images and textures (a few megabytes each, decoded on workers, freed once uploaded) come from
    // the system and go back to it when freed. glibc's default would raise its threshold after the
    // first such free and keep the later ones in its heaps, where the freed megabytes stay resident.
    mallopt(M_MMAP_THRESHOLD, kDirectAllocationBytes);
#endif
}

Application::~Application() {
    if (instance == this) instance = nullptr;
}

void Application::onEnterBackground() {}
void Application::onEnterForeground() {}
ContextAttributes Application::contextAttributes() const {
    return {};
}

Language Application::languageFromLocale(const std::string& locale) {
    std::string code;
    for (char c : locale) {
        if (c == '_' || c == '.' || c == '@' || c == '-' || c == ':') break;
        code += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    if (code == "ja") return Language::JAPANESE;
    if (code == "en" || code.empty() || code == "c" || code == "posix") return Language::ENGLISH;
    if (code == "zh") return Language::CHINESE;
    if (code == "ko") return Language::KOREAN;
    if (code == "fr") return Language::FRENCH;
    if (code == "de") return Language::GERMAN;
    if (code == "it") return Language::ITALIAN;
    if (code == "es") return Language::SPANISH;
    if (code == "pt") return Language::PORTUGUESE;
    if (code == "ru") return Language::RUSSIAN;
    return Language::OTHER;
}

Language Application::getCurrentLanguage() {
    if (languageOverride) return *languageOverride;
    // The same precedence as the C library: LC_ALL, then the category, then LANG.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return languageFromLocale(value);
    }
    return Language::ENGLISH;
}

std::string Application::getCurrentLanguageCode() {
    switch (getCurrentLanguage()) {
        case Language::JAPANESE:
            return "ja";
        case Language::CHINESE:
            return "zh";
        case Language::KOREAN:
            return "ko";
        case Language::FRENCH:
            return "fr";
        case Language::GERMAN:
            return "de";
        case Language::ITALIAN:
            return "it";
        case Language::SPANISH:
            return "es";
        case Language::PORTUGUESE:
            return "pt";
        case Language::RUSSIAN:
            return "ru";
        default:
            return "en";
    }
}

void Application::setLanguageOverride(std::optional<Language> language) {
    languageOverride = language;
}

int Application::run(const RunOptions& options) {
    // Asked to end before anything started: there is nothing to save.
    if (TerminationSignals::received()) return TerminationSignals::exitCode(0);
    View::setDefaultBackend(options.headless ? ViewBackend::HEADLESS : ViewBackend::WINDOW);
    // A window's first frame comes before the sound device: its opening waits for that frame.
    if (!options.headless) Audio::shared().holdWork();
    if (!onLaunch()) {
        finish();
        return 1;
    }
    Director* director = Director::getInstance();
    if (!director->getView()) {
        std::unique_ptr<View> view = View::create("tavolin8");
        if (!view) {
            log::write(log::Priority::ERROR, "felt", "no view could be opened");
            finish();
            return 1;
        }
        director->setView(std::move(view));
    }
    View* view = director->getView();
    view->onEnterBackground = [this] { onEnterBackground(); };
    view->onEnterForeground = [this] { onEnterForeground(); };
    // A signal that came while no director ran to take it: the launch made the game, so save it.
    if (TerminationSignals::received()) endAsClosed();
    const int code =
        view->getBackend() == ViewBackend::HEADLESS ? runHeadless(options) : runWindowed(options);
    finish();
    return TerminationSignals::exitCode(code);
}

void Application::endAsClosed() {
    Director* director = Director::peekInstance();
    if (!director || director->isEnding()) return;
    if (View* view = director->getView()) {
        if (view->isInBackground())
            onEnterBackground();
        else
            view->setInBackground(true);
    }
    director->end();
}

int Application::runHeadless(const RunOptions& options) {
    Director* director = Director::getInstance();
    auto* view = static_cast<HeadlessView*>(director->getView());
    std::uint64_t frame = 0;
    while (!director->isEnding() && !view->shouldClose()) {
        if (options.frames >= 0 && frame >= static_cast<std::uint64_t>(options.frames)) break;
        if (options.beforeFrame && !options.beforeFrame(frame)) break;
        director->drawFrame(HeadlessView::kFrameSeconds);
        ++frame;
    }
    int code = 0;
    // The last frame is drawn as a display would show it, written out when a screenshot is asked.
    if (options.screenshot.empty()) {
        if (frame > 0) view->draw();
    } else if (std::string why; !view->saveScreenshot(options.screenshot, &why)) {
        log::write(log::Priority::ERROR, "felt",
                   why.empty() ? "cannot write the screenshot " + options.screenshot : why);
        code = 1;
    }
    return code;
}

int Application::runWindowed(const RunOptions& options) {
    // Scripts and recordings step exactly as the headless clock does; a player's window sleeps.
    if (options.fixedStep || options.beforeFrame)
        runSteppedWindow(options);
    else
        runSleepingWindow(options);
    if (std::string why;
        !options.screenshot.empty() &&
        !saveSceneScreenshot(options.screenshot, kScreenshotWidth, kScreenshotHeight, &why)) {
        log::write(log::Priority::ERROR, "felt",
                   why.empty() ? "cannot write the screenshot " + options.screenshot : why);
        return 1;
    }
    return 0;
}

namespace {
using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

Clock::duration toDuration(double seconds) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// A long stall (a dragged window, a debugger, a stopped process) counts as one slow frame, not a
// jump: frames are at most this much longer than planned.
constexpr double kLongestStall = 0.25;
// A frame due within this much is drawn now rather than after one more wait.
constexpr double kDueSlack = 0.0005;
}  // namespace

void Application::runSteppedWindow(const RunOptions& options) {
    Director* director = Director::getInstance();
    View* view = director->getView();
    // The first frame is due at once: the window shows up with it.
    auto last = Clock::now() - toDuration(director->getAnimationInterval());
    std::uint64_t frame = 0;
    while (!director->isEnding() && !view->shouldClose()) {
        if (options.frames >= 0 && frame >= static_cast<std::uint64_t>(options.frames)) break;
        const double interval = director->getAnimationInterval();
        const bool busy = director->isAnimating() && director->hasPendingWork();
        // Wait for input until the next frame is due; at rest, wait for input alone (a queued
        // function wakes the wait), so a resting table costs no CPU.
        view->processEvents(busy ? std::max(0.0, interval - secondsBetween(last, Clock::now())) : 0.5);
        if (view->shouldClose() || director->isEnding()) break;
        const auto now = Clock::now();
        if (!director->isAnimating() || !director->hasPendingWork()) {
            // No frame; a stopped loop still runs queued functions. The clock restarts from here.
            if (!director->isAnimating()) director->drawFrame(0);
            last = now;
            continue;
        }
        const double dt = secondsBetween(last, now);
        if (dt + kDueSlack < interval) continue;
        last = now;
        if (options.beforeFrame && !options.beforeFrame(frame)) break;
        const double step = options.fixedStep ? interval : std::min(dt, kLongestStall);
        director->drawFrame(static_cast<float>(step));
        if (++frame == 1) Audio::shared().releaseWork();
    }
}

void Application::runSleepingWindow(const RunOptions& options) {
    Director* director = Director::getInstance();
    View* view = director->getView();
    // The moment the game has been advanced to. The first frame is due at once: the window shows
    // up with it.
    auto stepped = Clock::now() - toDuration(director->getAnimationInterval());
    std::uint64_t frame = 0;
    const auto stepTo = [&](Clock::time_point to, double longest) {
        director->drawFrame(static_cast<float>(std::min(secondsBetween(stepped, to), longest)));
        stepped = to;
        if (++frame == 1) Audio::shared().releaseWork();
    };
    const auto over = [&] { return view->shouldClose() || director->isEnding(); };
    while (!over()) {
        if (options.frames >= 0 && frame >= static_cast<std::uint64_t>(options.frames)) break;
        if (!director->isAnimating()) {
            // Stopped (in the background): nothing is drawn until it starts again, but queued
            // functions still run. Input or a queued function wakes the wait.
            view->processEvents(-1);
            if (over()) break;
            director->drawFrame(0);
            stepped = Clock::now();
            continue;
        }
        const double interval = director->getAnimationInterval();
        const double due = director->secondsUntilNextFrame();
        if (due <= 0) {
            // Something moves: a frame every interval. Input is handled as it comes and drawn with
            // the next frame.
            view->processEvents(std::max(0.0, interval - secondsBetween(stepped, Clock::now())));
            if (over()) break;
            const auto now = Clock::now();
            if (secondsBetween(stepped, now) + kDueSlack >= interval) stepTo(now, kLongestStall);
            continue;
        }
        // At rest: wait for input, or (a resting update, a timer) until the next frame is due.
        const bool timed = std::isfinite(due);
        const bool input =
            view->waitForEvent(timed ? std::max(0.0, due - secondsBetween(stepped, Clock::now())) : -1);
        auto now = Clock::now();
        if (!input) {
            if (timed && secondsBetween(stepped, now) + kDueSlack >= due) stepTo(now, due + kLongestStall);
            continue;
        }
        // Input at rest is handled and drawn at once. The game first catches up with the time that
        // passed (a clock that ran meanwhile), so that the input's own frame is one ordinary
        // interval long and what it starts begins with its first step, as in the frame-stepped loops.
        if (secondsBetween(stepped, now) > interval) {
            const auto caughtUp = now - toDuration(interval);
            if (timed)
                stepTo(caughtUp, due + kLongestStall);
            else
                stepped = caughtUp;  // nothing counts the time
        }
        view->processEvents(0);
        if (over()) break;
        if (director->secondsUntilNextFrame() <= 0) stepTo(Clock::now(), kLongestStall);
    }
}

void Application::finish() {
    Audio::shared().releaseWork();  // a run that ended before its first frame
    // Image saves still writing finish, and their answers run while the scene is still there: their
    // owners are not left waiting for them. (Other functions still queued go with the director, as
    // they always did: a host's answer that comes as the game ends is not acted on.)
    for (int round = 0; round < 8; ++round) {
        RenderTexture::waitForSaves();
        RenderTexture::runFinishedSaves();
        if (!RenderTexture::isSaving()) break;
    }
    // The director's end: the running scene exits and the view closes.
    Director::destroyInstance();
}

}  // namespace felt
