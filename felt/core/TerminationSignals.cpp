#include "felt/core/TerminationSignals.h"

#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "felt/base/Log.h"
#include "felt/core/Application.h"
#include "felt/core/Director.h"

namespace felt {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM};
// A second signal within this time of the first is the same request (a session manager sends
// SIGTERM and SIGHUP together); a later one is a person who does not want to wait.
constexpr double kSameRequestSeconds = 1.0;
// The end the first signal asked for: a save (milliseconds) and the teardown.
constexpr double kEndSeconds = 10.0;

std::atomic<int> receivedSignal{0};

const char* signalName(int sig) {
    switch (sig) {
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        case SIGINT:
            return "SIGINT";
        case SIGQUIT:
            return "SIGQUIT";
        case SIGUSR1:
            return "SIGUSR1";
        case SIGALRM:
            return "SIGALRM";
        default:
            return "a signal";
    }
}

double secondsSince(const timespec& start) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec - start.tv_sec) + (now.tv_nsec - start.tv_nsec) / 1e9;
}

// Runs on the game thread, queued there by the watcher.
void endGame() {
    if (Application* app = Application::getInstance()) app->endAsClosed();
}

[[noreturn]] void endNow(int sig, const std::string& why) {
    log::warning("felt", why);
    ::_exit(128 + sig);
}

void* watch(void*) {
    const sigset_t set = TerminationSignals::signalSet();
    int first = 0;
    timespec firstAt{};
    while (true) {
        int sig = 0;
        if (first == 0) {
            sig = ::sigwaitinfo(&set, nullptr);
        } else {
            const double left = kEndSeconds - secondsSince(firstAt);
            if (left <= 0) endNow(first, std::string("the game did not end within 10 s of ") + signalName(first));
            timespec timeout{static_cast<time_t>(left), static_cast<long>((left - static_cast<time_t>(left)) * 1e9)};
            sig = ::sigtimedwait(&set, nullptr, &timeout);
        }
        if (sig <= 0) continue;  // interrupted, or the time is up (checked above)
        if (first == 0) {
            first = sig;
            ::clock_gettime(CLOCK_MONOTONIC, &firstAt);
            receivedSignal.store(sig);
            // Dropped when no director runs: Application::run then sees received().
            Director::post(endGame);
        } else if (secondsSince(firstAt) >= kSameRequestSeconds) {
            endNow(sig, std::string(signalName(sig)) + " again: ending without waiting for the game");
        }
    }
    return nullptr;
}

}  // namespace

sigset_t TerminationSignals::signalSet() {
    sigset_t set;
    ::sigemptyset(&set);
    for (int sig : kSignals) ::sigaddset(&set, sig);
    return set;
}

sigset_t TerminationSignals::childDefaultSet() {
    sigset_t set = signalSet();
    ::sigaddset(&set, SIGPIPE);
    return set;
}

void TerminationSignals::install() {
#ifdef __EMSCRIPTEN__
    return;  // the browser build has no process signals to watch (a page's end is its hide)
#endif
    static bool installed = false;
    if (installed) return;
    installed = true;
    ::signal(SIGPIPE, SIG_IGN);
    const sigset_t set = signalSet();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
    pthread_t thread;
    pthread_attr_t attributes;
    ::pthread_attr_init(&attributes);
    ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    if (::pthread_create(&thread, &attributes, watch, nullptr) != 0) {
        // Without a watcher the signals would stay blocked for ever: let them end the process as before.
        ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        log::warning("felt", "cannot watch for termination signals");
    }
    ::pthread_attr_destroy(&attributes);
}

int TerminationSignals::received() {
    return receivedSignal.load();
}

int TerminationSignals::exitCode(int code) {
    const int sig = received();
    return sig ? 128 + sig : code;
}

}  // namespace felt
