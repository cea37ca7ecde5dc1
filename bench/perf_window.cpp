// The game in a real window on a private Xvfb display (needs Xvfb on PATH):
// - StartToFirstFrameInWindow/1x, /2x: from exec to the first frame on screen, that is the game's
//   window mapped with the dealt table drawn in it (a pixel that is not black), a fresh data
//   directory each time; on a screen where the first window is about 640 x 960 pixels (the 1x art)
//   and on one where it is about 1280 x 1920 (the 2x art, text rasterised at 2x);
// - TableAtRestCpu: the CPU time (user + system, /proc/PID/stat; and to the nanosecond from the
//   threads' schedstat) the game spends over 10 s once its deal animation has ended and nobody
//   touches it, as a percentage of one core; the iteration time is that CPU time.
// Each repetition is one process; run with --benchmark_repetitions for more and read the median.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/Processes.h"

namespace {

using benchsupport::finish;
using benchsupport::spawn;

using Clock = std::chrono::steady_clock;

// X errors (a window that went away while we looked at it) are expected here, not fatal.
int ignoreXErrors(Display*, XErrorEvent*) {
    return 0;
}

// A private Xvfb and a connection to it that sees every top-level window being mapped.
class XServer {
public:
    explicit XServer(const std::string& screen) : xvfb_(screen) {
        if (xvfb_.name().empty()) return;
        XSetErrorHandler(ignoreXErrors);
        display_ = XOpenDisplay(xvfb_.name().c_str());
        if (display_) XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    }
    ~XServer() {
        if (display_) XCloseDisplay(display_);
    }
    bool ok() const { return display_ != nullptr; }
    const std::string& name() const { return xvfb_.name(); }

    // Waits for a top-level window to be mapped and to show a drawn pixel; the time it did, or
    // nothing within `limit`.
    std::optional<Clock::time_point> waitForFirstFrame(std::chrono::seconds limit) {
        const auto deadline = Clock::now() + limit;
        Window window = 0;
        while (Clock::now() < deadline) {
            while (XPending(display_)) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display_))
                    window = event.xmap.window;
            }
            if (window && drawn(window)) return Clock::now();
            pollfd p{ConnectionNumber(display_), POLLIN, 0};
            poll(&p, 1, window ? 1 : 5);
        }
        return std::nullopt;
    }

private:
    // A patch of 16 x 16 pixels at the window's centre, where the table's background lies, holds a
    // pixel that is not black: cheap enough to ask for every millisecond without slowing the game.
    bool drawn(Window window) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable)
            return false;
        const int side = std::min({16, attributes.width, attributes.height});
        if (side <= 0) return false;
        XImage* image = XGetImage(display_, window, (attributes.width - side) / 2,
                                  (attributes.height - side) / 2, side, side, AllPlanes, ZPixmap);
        if (!image) return false;
        bool any = false;
        for (int y = 0; y < image->height && !any; ++y)
            for (int x = 0; x < image->width && !any; ++x)
                if ((XGetPixel(image, x, y) & 0xffffff) != 0) any = true;
        XDestroyImage(image);
        return any;
    }

    benchsupport::Xvfb xvfb_;
    Display* display_ = nullptr;
};

// Each started when first asked for, ended at the program's exit.
XServer* server(bool twice = false) {
    if (twice) {
        static XServer doubled(benchsupport::Xvfb::kScreen2x);
        return doubled.ok() ? &doubled : nullptr;
    }
    static XServer once("1280x1024");
    return once.ok() ? &once : nullptr;
}

std::filesystem::path freshDataDir() {
    const auto dir =
        std::filesystem::temp_directory_path() / ("tavolin8-bench-window-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

// User plus system time of a process, in seconds, as /proc/PID/stat counts it (clock ticks).
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // Fields 3.. after the name; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// The same to the nanosecond: the time on a CPU of every thread the process has now
// (/proc/PID/task/TID/schedstat).
double cpuSecondsPrecise(pid_t pid) {
    double total = 0;
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "schedstat");
        unsigned long long ns = 0;
        if (in >> ns) total += double(ns) / 1e9;
    }
    return total;
}

void StartToFirstFrameInWindow(benchmark::State& state, bool twice) {
    XServer* x = server(twice);
    if (!x) {
        state.SkipWithError("no Xvfb");
        return;
    }
    for (auto _ : state) {
        const auto data = freshDataDir();
        const auto start = Clock::now();
        const pid_t pid = spawn({TAVOLIN8_BINARY, "--data-dir", data.string()}, {"DISPLAY=" + x->name()});
        const auto shown = x->waitForFirstFrame(std::chrono::seconds(10));
        finish(pid);
        std::filesystem::remove_all(data);
        if (!shown) {
            state.SkipWithError("no drawn window within 10 s");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(*shown - start).count());
    }
}
BENCHMARK_CAPTURE(StartToFirstFrameInWindow, 1x, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(StartToFirstFrameInWindow, 2x, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void TableAtRestCpu(benchmark::State& state) {
    XServer* x = server();
    if (!x) {
        state.SkipWithError("no Xvfb");
        return;
    }
    double percent = 0, precise = 0;
    for (auto _ : state) {
        const auto data = freshDataDir();
        const pid_t pid = spawn({TAVOLIN8_BINARY, "--data-dir", data.string()}, {"DISPLAY=" + x->name()});
        if (!x->waitForFirstFrame(std::chrono::seconds(10))) {
            finish(pid);
            state.SkipWithError("no drawn window within 10 s");
            return;
        }
        // The deal animation runs for a moment; the table is at rest well after it.
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const double before = cpuSeconds(pid), beforePrecise = cpuSecondsPrecise(pid);
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const double after = cpuSeconds(pid), afterPrecise = cpuSecondsPrecise(pid);
        finish(pid);
        std::filesystem::remove_all(data);
        percent = (after - before) / 10.0 * 100.0;
        precise = (afterPrecise - beforePrecise) / 10.0 * 100.0;
        state.SetIterationTime(afterPrecise - beforePrecise);
    }
    state.counters["cpu_percent"] = percent;
    state.counters["cpu_percent_schedstat"] = precise;
}
BENCHMARK(TableAtRestCpu)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
