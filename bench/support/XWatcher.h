// Watches a program's first top-level window on an X display without polling: the server reports
// the window's mapping (MapNotify on the root) and every change of its pixels (DAMAGE), and input
// goes in through XTEST. Times are milliseconds since the program was started. Reads /proc for the
// program's memory, CPU time and wakeups. Header only, for the benchmarks that run the whole game.
//
// The parts of Xdamage.h and XTest.h used here are declared below (their -dev packages need not be
// installed); the libraries are libXdamage.so.1 and libXtst.so.6.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/Processes.h"

extern "C" {
typedef XID Damage;
struct XDamageNotifyEventBits {
    int type;
    unsigned long serial;
    Bool send_event;
    Display* display;
    Drawable drawable;
    Damage damage;
    int level;
    Bool more;
    Time timestamp;
    XRectangle area;
    XRectangle geometry;
};
Bool XDamageQueryExtension(Display*, int*, int*);
Damage XDamageCreate(Display*, Drawable, int);
Bool XTestQueryExtension(Display*, int*, int*, int*, int*);
int XTestFakeMotionEvent(Display*, int, int, int, unsigned long);
int XTestFakeButtonEvent(Display*, unsigned int, Bool, unsigned long);
int XTestFakeKeyEvent(Display*, unsigned int, Bool, unsigned long);
}

namespace benchsupport {

// The CPU a process has used: nanoseconds on a CPU (schedstat of every thread) and voluntary context
// switches (each a sleep that something woke).
struct CpuUse {
    long long ns = 0;
    long long wakeups = 0;
};

inline CpuUse cpuUse(pid_t pid) {
    CpuUse use;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir) return use;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const std::string task = tasks + "/" + entry->d_name;
        std::ifstream sched(task + "/schedstat");
        long long ns = 0;
        if (sched >> ns) use.ns += ns;
        std::ifstream status(task + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) use.wakeups += std::atoll(line.c_str() + 24);
    }
    closedir(dir);
    return use;
}

// The peak resident memory so far (VmHWM), kB; -1 when the process is gone.
inline long peakRssKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

class XWatcher {
public:
    using Clock = std::chrono::steady_clock;

    // Connects to `display`; ok() tells whether it has the extensions needed.
    explicit XWatcher(const std::string& display) {
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        dpy_ = XOpenDisplay(display.c_str());
        if (!dpy_) return;
        int error = 0, a = 0, b = 0, c = 0, d = 0;
        ok_ = XDamageQueryExtension(dpy_, &damageBase_, &error) && XTestQueryExtension(dpy_, &a, &b, &c, &d);
        root_ = DefaultRootWindow(dpy_);
        XSelectInput(dpy_, root_, SubstructureNotifyMask);
    }
    ~XWatcher() {
        end();
        if (dpy_) XCloseDisplay(dpy_);
    }
    XWatcher(const XWatcher&) = delete;
    XWatcher& operator=(const XWatcher&) = delete;

    bool ok() const { return ok_; }

    // Starts `args` (the environment changed by `env`, as benchsupport::spawn does), the pointer in
    // the screen's corner and the server's own focus mode first, as for every program.
    bool start(const std::vector<std::string>& args, const std::vector<std::string>& env) {
        end();
        main_ = 0;
        windows_.clear();
        tMap_ = tMark_ = -1;
        resetMark(0);
        XSetInputFocus(dpy_, PointerRoot, RevertToPointerRoot, CurrentTime);
        XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), DisplayWidth(dpy_, DefaultScreen(dpy_)) - 1,
                             DisplayHeight(dpy_, DefaultScreen(dpy_)) - 1, CurrentTime);
        XSync(dpy_, False);
        pump(0);
        t0_ = Clock::now();
        pid_ = spawn(args, env);
        return pid_ > 0;
    }

    pid_t pid() const { return pid_; }
    double now() const { return std::chrono::duration<double, std::milli>(Clock::now() - t0_).count(); }

    // The window mapped, then its first damage: the time of that damage, or -1 within `limitMs`.
    double firstFrame(double limitMs) {
        const double end = now() + limitMs;
        while (!main_ && now() < end && alive()) pump(5);
        while (firstAfterMark_ < 0 && main_ && now() < end && alive()) pump(5);
        return firstAfterMark_;
    }
    // No damage for `quietMs` (or `limitMs` passed).
    void waitQuiet(double quietMs, double limitMs) {
        const double end = now() + limitMs;
        for (;;) {
            pump(5);
            const double last = lastAfterMark_ >= 0 ? lastAfterMark_ : tMark_;
            if (now() - last >= quietMs || now() >= end || !alive()) return;
        }
    }
    // Milliseconds from the mark (the last input) to the first damage after it; -1 within `limitMs`.
    double damageAfterMark(double limitMs) {
        const double end = now() + limitMs;
        while (firstAfterMark_ < 0 && now() < end && alive()) pump(2);
        return firstAfterMark_ < 0 ? -1 : firstAfterMark_ - tMark_;
    }
    long damageEvents() const { return damageCount_; }

    void sleep(double ms) { pump(ms); }

    int width() const { return ww_; }
    int height() const { return wh_; }

    // Button 1 at window pixel (x, y): the pointer goes there first and the press is the mark.
    void click(int x, int y) {
        pointer(x, y);
        pump(30);
        XSync(dpy_, False);
        resetMark(now());
        XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
        XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
        XSync(dpy_, False);
    }
    void pointer(int x, int y) {
        XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), wx_ + x, wy_ + y, CurrentTime);
        XSync(dpy_, False);
    }
    // A key ("u", "ctrl+z"): pressed and released; the press is the mark.
    void key(const std::string& spec) {
        std::vector<KeyCode> modifiers;
        std::string rest = spec;
        for (std::size_t plus; (plus = rest.find('+')) != std::string::npos; rest = rest.substr(plus + 1)) {
            const std::string name = rest.substr(0, plus);
            const KeySym sym = name == "ctrl" ? XK_Control_L : name == "shift" ? XK_Shift_L : NoSymbol;
            if (sym != NoSymbol) modifiers.push_back(XKeysymToKeycode(dpy_, sym));
        }
        const KeySym sym = XStringToKeysym(rest.c_str());
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(dpy_, sym);
        for (KeyCode m : modifiers) XTestFakeKeyEvent(dpy_, m, True, CurrentTime);
        XSync(dpy_, False);
        resetMark(now());
        if (code) {
            XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
            XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
        }
        for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
            XTestFakeKeyEvent(dpy_, *it, False, CurrentTime);
        XSync(dpy_, False);
    }

    // Ends the program: SIGTERM, SIGKILL after 3 s. Its peak resident memory (kB) from wait4.
    long end() {
        if (pid_ <= 0) return -1;
        rusage usage{};
        int status = 0;
        kill(pid_, SIGTERM);
        pid_t done = 0;
        for (int i = 0; i < 300 && (done = wait4(pid_, &status, WNOHANG, &usage)) == 0; ++i) usleep(10000);
        if (done == 0) {
            kill(pid_, SIGKILL);
            wait4(pid_, &status, 0, &usage);
        }
        pid_ = -1;
        return usage.ru_maxrss;
    }

private:
    bool alive() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        return true;
    }

    void resetMark(double t) {
        tMark_ = t;
        firstAfterMark_ = lastAfterMark_ = -1;
    }

    void watch(Window w) {
        if (!windows_.insert(w).second) return;
        XSelectInput(dpy_, w, StructureNotifyMask);
        XDamageCreate(dpy_, w, 0 /* raw rectangles */);
    }

    void handle(XEvent& e) {
        const double t = now();
        if (e.type == CreateNotify && e.xcreatewindow.parent == root_) {
            watch(e.xcreatewindow.window);
        } else if (e.type == MapNotify && e.xmap.event == root_ && !main_) {
            XWindowAttributes a;
            if (XGetWindowAttributes(dpy_, e.xmap.window, &a) && a.width * a.height >= 200 * 200 &&
                a.c_class == InputOutput) {
                main_ = e.xmap.window;
                watch(main_);
                Window child;
                XTranslateCoordinates(dpy_, main_, root_, 0, 0, &wx_, &wy_, &child);
                ww_ = a.width;
                wh_ = a.height;
                tMap_ = t;
                resetMark(t);
            }
        } else if (e.type == ConfigureNotify && main_ && e.xconfigure.window == main_) {
            ww_ = e.xconfigure.width;
            wh_ = e.xconfigure.height;
            Window child;
            XTranslateCoordinates(dpy_, main_, root_, 0, 0, &wx_, &wy_, &child);
        } else if (e.type == damageBase_) {
            const auto& d = reinterpret_cast<const XDamageNotifyEventBits&>(e);
            if (main_ && d.drawable == main_ && tMap_ >= 0) {
                ++damageCount_;
                if (t >= tMark_) {
                    if (firstAfterMark_ < 0) firstAfterMark_ = t;
                    lastAfterMark_ = t;
                }
            }
        }
    }

    // Reads X events for `ms` milliseconds (0: what is there).
    void pump(double ms) {
        const double end = now() + ms;
        for (;;) {
            while (XPending(dpy_)) {
                XEvent e;
                XNextEvent(dpy_, &e);
                handle(e);
            }
            const double left = end - now();
            if (left <= 0) return;
            pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
            poll(&p, 1, left > 20 ? 20 : static_cast<int>(left + 0.999));
        }
    }

    Display* dpy_ = nullptr;
    bool ok_ = false;
    Window root_ = 0;
    int damageBase_ = 0;
    pid_t pid_ = -1;
    Clock::time_point t0_ = Clock::now();
    std::set<Window> windows_;
    Window main_ = 0;
    int wx_ = 0, wy_ = 0, ww_ = 0, wh_ = 0;
    double tMap_ = -1, tMark_ = -1, firstAfterMark_ = -1, lastAfterMark_ = -1;
    long damageCount_ = 0;
};

}  // namespace benchsupport
