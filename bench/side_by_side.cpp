// The game side by side with the floor and a peer, run by hand (not in CI):
//
//   taskset -c 0,1 build/bench/bench_side_by_side [--rounds N] [--rest-rounds N] [--won-rounds N]
//
// The floor is a bare SDL2 program that opens a window and presents one cleared frame (bench_floor,
// from bench/support/floor.c): the least any SDL game can take. The peer is Debian's aisleriot
// playing Thirteen, its pyramid game (/usr/games/sol, package aisleriot), when it is installed. All
// run on a private Xvfb of 1280 x 1024 started here, with no sound card (ALSA finds none here), one
// after another in an order that changes every round; the figures are medians over the rounds.
//
//   first frame     exec to the first pixels of the window on the screen (X DAMAGE after the map)
//   sound opens     the same for the game with a driver that opens a device (SDL's disk driver)
//   headless        exec to exit of a headless run that draws one frame
//   RSS at start    peak resident memory once the first frame is shown and the window is quiet
//   RSS won game    the game's peak after a won game played by mouse (tests/data/mouse-game.script)
//   CPU at rest     CPU time over 10 s with the game's clock running (a draw for the game, a card
//                   turned from the stock for the peer), from 11 s after that move; and wakeups
//   undo, new game  input to the first repaint: U and N for the game, Ctrl+Z and Ctrl+N for the peer
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/Processes.h"
#include "bench/support/XWatcher.h"

namespace {

namespace fs = std::filesystem;
using benchsupport::XWatcher;

const char* const kPeer = "/usr/games/sol";

double median(std::vector<double> values) {
    std::erase_if(values, [](double v) { return v < 0; });
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One program as the rounds start it.
struct Program {
    std::string name;
    std::function<std::vector<std::string>(const fs::path& scratch)> args;
    std::vector<std::string> env;
};

fs::path freshDir(const std::string& name) {
    const fs::path dir =
        fs::temp_directory_path() / ("tavolin8-side-by-side-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Figures by measure and program.
using Figures = std::map<std::string, std::map<std::string, std::vector<double>>>;

// Exec to the first frame, and the peak memory once the window is quiet.
void firstFrame(XWatcher& x, const Program& p, const std::string& measure, Figures& figures, bool rss) {
    const fs::path dir = freshDir(p.name);
    std::vector<std::string> env = p.env;
    env.push_back("HOME=" + dir.string());
    if (!x.start(p.args(dir), env)) return;
    const double shown = x.firstFrame(10000);
    figures[measure][p.name].push_back(shown);
    if (rss && shown >= 0) {
        x.waitQuiet(1000, 5000);
        figures["RSS at start (MB)"][p.name].push_back(benchsupport::peakRssKb(x.pid()) / 1024.0);
    }
    x.end();
    fs::remove_all(dir);
}

double headless(const std::vector<std::string>& args) {
    const auto start = XWatcher::Clock::now();
    const pid_t pid = benchsupport::spawn(args, {"DISPLAY"});
    if (pid <= 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double, std::milli>(XWatcher::Clock::now() - start).count();
}

// Design point (x, y) of the game's 640 x 960 area, origin bottom left, to window pixels.
void clickDesign(XWatcher& x, double dx, double dy) {
    x.click(static_cast<int>(dx / 640 * x.width() + 0.5),
            static_cast<int>((1 - dy / 960) * x.height() + 0.5));
}

// The clock running after a move, 10 s from 11 s after it; then undo and new game.
void atRest(XWatcher& x, const Program& p, bool game, Figures& figures) {
    const fs::path dir = freshDir(p.name);
    std::vector<std::string> env = p.env;
    env.push_back("HOME=" + dir.string());
    if (!x.start(p.args(dir), env) || x.firstFrame(10000) < 0) return;
    x.waitQuiet(1500, 15000);  // the game's deal flies in
    if (game)
        clickDesign(x, 320, 160);  // the draw button
    else
        x.click(63, 128);  // the stock
    x.waitQuiet(700, 5000);
    x.sleep(11000);
    const benchsupport::CpuUse before = benchsupport::cpuUse(x.pid());
    const long damage = x.damageEvents();
    x.sleep(10000);
    const benchsupport::CpuUse after = benchsupport::cpuUse(x.pid());
    figures["CPU at rest, 10 s (%)"][p.name].push_back((after.ns - before.ns) / 1e9 / 10 * 100);
    figures["wakeups a second at rest"][p.name].push_back((after.wakeups - before.wakeups) / 10.0);
    figures["repaints a second at rest"][p.name].push_back((x.damageEvents() - damage) / 10.0);
    x.pointer(x.width() / 2, x.height() / 2);  // keys go where the pointer is
    x.sleep(100);
    x.key(game ? "u" : "ctrl+z");
    figures["undo to repaint (ms)"][p.name].push_back(x.damageAfterMark(3000));
    x.waitQuiet(700, 5000);
    x.key(game ? "n" : "ctrl+n");
    figures["new game to repaint (ms)"][p.name].push_back(x.damageAfterMark(3000));
    x.waitQuiet(700, 5000);
    x.end();
    fs::remove_all(dir);
}

// The won game played by mouse, as recorded in tests/data/mouse-game.script.
void wonGame(XWatcher& x, const std::string& binary, const std::string& display, Figures& figures) {
    std::ifstream script(std::string(TAVOLIN8_SOURCE_DIR) + "/tests/data/mouse-game.script");
    std::vector<std::pair<char, std::pair<double, double>>> steps;  // 'c' click at, 'w' wait ms
    for (std::string line; std::getline(script, line);) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        double a = 0, b = 0;
        if (word == "frames" && words >> a) steps.push_back({'w', {std::max(50.0, a * 1000 / 60), 0}});
        if (word == "down" && words >> a >> b) steps.push_back({'c', {a, b}});
    }
    const fs::path dir = freshDir("won");
    const std::string deal = std::string(TAVOLIN8_SOURCE_DIR) + "/tests/data/winnable.deal";
    if (!x.start({binary, "--data-dir", (dir / "data").string(), "--deal", deal},
                 {display, "SDL_AUDIODRIVER"}) ||
        x.firstFrame(10000) < 0)
        return;
    x.waitQuiet(1500, 15000);
    for (const auto& [kind, at] : steps) {
        if (kind == 'w')
            x.sleep(at.first);
        else
            clickDesign(x, at.first, at.second);
    }
    x.waitQuiet(2000, 30000);  // the clear display's cards fall and come to rest
    const double peak = benchsupport::peakRssKb(x.pid()) / 1024.0;
    x.end();
    // A won game leaves its time among the best ones.
    if (fs::exists(dir / "data" / "ranking")) figures["RSS won game (MB)"]["tavolin8"].push_back(peak);
    fs::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 10, restRounds = 3, wonRounds = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (flag == "--rounds") rounds = value;
        if (flag == "--rest-rounds") restRounds = value;
        if (flag == "--won-rounds") wonRounds = value;
    }
    benchsupport::Xvfb xvfb;
    if (xvfb.name().empty()) {
        std::fprintf(stderr, "bench_side_by_side: no Xvfb\n");
        return 1;
    }
    XWatcher x(xvfb.name());
    if (!x.ok()) {
        std::fprintf(stderr, "bench_side_by_side: the X server has no DAMAGE or XTEST\n");
        return 1;
    }
    const std::string display = "DISPLAY=" + xvfb.name();
    const bool peer = access(kPeer, X_OK) == 0;
    const Program game{
        "tavolin8",
        [](const fs::path& d) {
            return std::vector<std::string>{TAVOLIN8_BINARY, "--data-dir", (d / "data").string()};
        },
        {display, "SDL_AUDIODRIVER"}};
    const Program floor{
        "floor", [](const fs::path&) { return std::vector<std::string>{FLOOR_BINARY}; }, {display}};
    // Thirteen with a home of its own (no saved game, no settings) and settings kept in memory.
    const Program thirteen{"Thirteen",
                           [](const fs::path&) {
                               return std::vector<std::string>{kPeer, "--variation=thirteen"};
                           },
                           {display, "GSETTINGS_BACKEND=memory", "NO_AT_BRIDGE=1"}};
    std::vector<const Program*> windowed = {&game, &floor};
    if (peer) windowed.push_back(&thirteen);

    Figures figures;
    for (int round = 0; round < rounds; ++round) {
        std::fprintf(stderr, "round %d of %d\n", round + 1, rounds);
        // A different program first each round.
        std::rotate(windowed.begin(), windowed.begin() + 1, windowed.end());
        for (const Program* p : windowed) firstFrame(x, *p, "first frame (ms)", figures, true);
        Program sounding = game;
        sounding.env = {display, "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"};
        firstFrame(x, sounding, "first frame, sound opens (ms)", figures, false);
        const fs::path data = freshDir("headless");
        const bool gameFirst = round % 2 == 0;
        for (int k = 0; k < 2; ++k) {
            if ((k == 0) == gameFirst) {
                fs::remove_all(data / "data");
                figures["headless one frame (ms)"]["tavolin8"].push_back(
                    headless({TAVOLIN8_BINARY, "--headless", "--frames", "1", "--data-dir",
                              (data / "data").string()}));
            } else {
                figures["headless one frame (ms)"]["floor"].push_back(headless({FLOOR_BINARY, "--headless"}));
            }
        }
        fs::remove_all(data);
    }
    for (int round = 0; round < restRounds; ++round) {
        std::fprintf(stderr, "at rest %d of %d\n", round + 1, restRounds);
        atRest(x, game, true, figures);
        if (peer) atRest(x, thirteen, false, figures);
    }
    for (int round = 0; round < wonRounds; ++round) {
        std::fprintf(stderr, "won game %d of %d\n", round + 1, wonRounds);
        wonGame(x, TAVOLIN8_BINARY, display, figures);
    }

    const char* order[] = {"first frame (ms)",         "first frame, sound opens (ms)",
                           "headless one frame (ms)",  "RSS at start (MB)",
                           "RSS won game (MB)",        "CPU at rest, 10 s (%)",
                           "wakeups a second at rest", "repaints a second at rest",
                           "undo to repaint (ms)",     "new game to repaint (ms)"};
    const auto cell = [&](const std::string& measure, const std::string& name) {
        const auto& byProgram = figures[measure];
        auto it = byProgram.find(name);
        return it == byProgram.end() ? -1.0 : median(it->second);
    };
    const auto text = [](double v, int digits) {
        if (v < 0) return std::string("—");
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.*f", digits, v);
        return std::string(buffer);
    };
    std::printf("medians of %d rounds (%d at rest, %d won game)\n\n", rounds, restRounds, wonRounds);
    std::printf("| figure | tavolin8 | Thirteen | floor | tavolin8 / floor | tavolin8 / Thirteen |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const char* measure : order) {
        const int digits = std::string(measure).find('%') != std::string::npos ? 3 : 1;
        const double ours = cell(measure, "tavolin8"), theirs = cell(measure, "Thirteen"),
                     least = cell(measure, "floor");
        std::printf("| %s | %s | %s | %s | %s | %s |\n", measure, text(ours, digits).c_str(),
                    text(theirs, digits).c_str(), text(least, digits).c_str(),
                    text(ours >= 0 && least > 0 ? ours / least : -1, 2).c_str(),
                    text(ours >= 0 && theirs > 0 ? ours / theirs : -1, 2).c_str());
    }
    if (!peer) std::printf("\n(%s is not installed: no Thirteen column)\n", kPeer);
    return 0;
}
