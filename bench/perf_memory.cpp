// Peak resident memory of a whole game with every dialog opened, as the kernel counts it for the
// process (wait4's ru_maxrss, what `/usr/bin/time -f %M` prints): the automation script below opens
// settings, statistics, themes (choosing every card back, background, effect and face, which loads
// every atlas), the card-back composer, the save-error notice and the new-game question, then plays
// tests/data/winnable.deal to the clear display with its falling cards and effects.
//
//   PeakMemory/headless   tavolin8 --headless --script
//   PeakMemory/window     the same script in a window on a private Xvfb (skipped without Xvfb), about
//                         640 x 960 pixels: the 1x art
//   PeakMemory/window2x   the same in a window of about 1280 x 1920 pixels: the 2x art, text at 2x
//
// The time column is the run's wall time; the figure is the counter peak_rss_mb.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/Processes.h"

namespace {

namespace fs = std::filesystem;

// A tap on each of the open dialog's items with these tags, each followed by a wait for rest.
std::string tapItems(std::initializer_list<int> tags) {
    std::string lines;
    for (int tag : tags) lines += "tap-node dialog-button " + std::to_string(tag) + " item\nidle\n";
    return lines;
}

// Every dialog, then (after it in the file) the winning moves.
std::string dialogsScript() {
    // Settings and the statistics opened from it, closed again; then the themes dialog.
    const char* const opening = R"(# Every dialog, then the winning moves.
idle
tap-node settings
idle
expect /game/dialogs/0/kind == "settings"
tap-node dialog-button 100 button
idle
expect /game/dialogs/1/kind == "statistics"
key back
idle
key back
idle
expect /game/dialogs == []
tap-node themes
idle
expect /game/dialogs/0/kind == "themes"
)";
    // A picked colour opens the card-back composer, and a tap at its foot.
    const char* const composer = R"(host selectedColor 1 10 20 30
frames 1
expect /game/dialogs/1/kind == "photo-card"
tap 320 150
idle
)";
    // The save-error notice over the themes (the back key closes the themes, the notice closes by
    // itself); then the new-game question.
    const char* const closing = R"(host pickGalleryError 0 1
frames 1
expect /game/dialogs/1/kind == "save-error"
idle
key back
frames 400
idle
expect /game/dialogs == []
tap-node new
idle
expect /game/dialogs/0/kind == "message"
key back
idle
expect /game/dialogs == []
)";
    const std::string scroll = "drag 320 250 320 850 60\nidle\n";  // the themes list, one page on
    return opening + tapItems({1, 2, 11, 12, 13, 5}) + composer + scroll + tapItems({21, 22, 23, 24}) +
           scroll + tapItems({201, 202, 203, 200}) + closing;
}

const char* const kEnd = R"(frames 600
expect /game/moveStatus == "CLEAR"
)";

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Run {
    int status = -1;
    long peakKb = 0;
};

// Runs the game to its end; an empty `display` runs it with no DISPLAY at all.
Run runGame(std::vector<std::string> args, const std::string& display) {
    Run run;
    const pid_t pid = benchsupport::spawn(std::move(args),
                                          {display.empty() ? std::string("DISPLAY") : "DISPLAY=" + display});
    if (pid <= 0) return run;
    rusage usage{};
    int status = 0;
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.peakKb = usage.ru_maxrss;
    return run;
}

enum class Where { HEADLESS, WINDOW, WINDOW_2X };

void PeakMemory(benchmark::State& state, Where where) {
    std::string display;
    if (where != Where::HEADLESS) {
        // Started once each, ended at the program's exit.
        static benchsupport::Xvfb server, server2x(benchsupport::Xvfb::kScreen2x);
        const benchsupport::Xvfb& x = where == Where::WINDOW ? server : server2x;
        if (x.name().empty()) {
            state.SkipWithError("no Xvfb");
            return;
        }
        display = x.name();
    }
    const bool window = where != Where::HEADLESS;
    const fs::path dir = fs::temp_directory_path() / ("tavolin8-bench-memory-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path script = dir / "dialogs.txt";
    std::ofstream(script) << dialogsScript()
                          << readFile(fs::path(TAVOLIN8_SOURCE_DIR) / "tests/data/winnable.script") << kEnd;
    const std::string deal = (fs::path(TAVOLIN8_SOURCE_DIR) / "tests/data/winnable.deal").string();
    long peak = 0;
    for (auto _ : state) {
        fs::remove_all(dir / "data");
        std::vector<std::string> args = {TAVOLIN8_BINARY, "--data-dir", (dir / "data").string(),
                                         "--deal",        deal,         "--script",
                                         script.string()};
        if (!window) args.insert(args.begin() + 1, "--headless");
        const Run run = runGame(args, display);
        if (run.status != 0) {
            state.SkipWithError(("the script failed, exit status " + std::to_string(run.status)).c_str());
            break;
        }
        peak = std::max(peak, run.peakKb);
    }
    fs::remove_all(dir);
    state.counters["peak_rss_mb"] = double(peak) / 1024.0;
}

BENCHMARK_CAPTURE(PeakMemory, headless, Where::HEADLESS)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(PeakMemory, window, Where::WINDOW)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(PeakMemory, window2x, Where::WINDOW_2X)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
