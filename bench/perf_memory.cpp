// Peak resident memory of a whole game with every dialog opened, as the kernel counts it for the
// process (wait4's ru_maxrss, what `/usr/bin/time -f %M` prints): the automation script below opens
// settings, statistics, themes (choosing every card back, background, effect and face, which loads
// every atlas), the card-back composer, the save-error notice and the new-game question, then plays
// tests/data/winnable.deal to the clear display with its falling cards and effects.
//
//   PeakMemory/headless   tavolin8 --headless --script
//   PeakMemory/window     the same script in a window on a private Xvfb (skipped without Xvfb)
//
// The time column is the run's wall time; the figure is the counter peak_rss_mb.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const char* const kDialogs = R"(# Every dialog, then the winning moves.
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
tap-node dialog-button 1 item
idle
tap-node dialog-button 2 item
idle
tap-node dialog-button 11 item
idle
tap-node dialog-button 12 item
idle
tap-node dialog-button 13 item
idle
tap-node dialog-button 5 item
idle
host selectedColor 1 10 20 30
frames 1
expect /game/dialogs/1/kind == "photo-card"
tap 320 150
idle
drag 320 250 320 850 60
idle
tap-node dialog-button 21 item
idle
tap-node dialog-button 22 item
idle
tap-node dialog-button 23 item
idle
tap-node dialog-button 24 item
idle
drag 320 250 320 850 60
idle
tap-node dialog-button 201 item
idle
tap-node dialog-button 202 item
idle
tap-node dialog-button 203 item
idle
tap-node dialog-button 200 item
idle
host pickGalleryError 0 1
frames 1
expect /game/dialogs/1/kind == "save-error"
idle
key back
idle
expect /game/dialogs == []
tap-node new
idle
expect /game/dialogs/0/kind == "message"
key back
idle
expect /game/dialogs == []
)";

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

Run runGame(std::vector<std::string> args, const std::string& display) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("DISPLAY=", 0) != 0) env.push_back(*e);
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    Run run;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return run;
    rusage usage{};
    int status = 0;
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.peakKb = usage.ru_maxrss;
    return run;
}

// A private Xvfb for the window run; its display name, or "" when there is none.
class XServer {
public:
    XServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        std::vector<std::string> args = {
            "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        std::string number;
        while (pid_ > 0 && poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    ~XServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

void PeakMemory(benchmark::State& state, bool window) {
    std::string display;
    if (window) {
        static XServer server;  // started once, ended at the program's exit
        if (server.name().empty()) {
            state.SkipWithError("no Xvfb");
            return;
        }
        display = server.name();
    }
    const fs::path dir = fs::temp_directory_path() / ("tavolin8-bench-memory-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path script = dir / "dialogs.txt";
    std::ofstream(script) << kDialogs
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

BENCHMARK_CAPTURE(PeakMemory, headless, false)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(PeakMemory, window, true)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
