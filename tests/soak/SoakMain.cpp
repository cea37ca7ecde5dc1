// soak: the monkey soak of the game, headless. Plays EPISODES episodes of EVENTS events each, every one
// in a fresh data directory and from its own seed (base seed + episode); every fourth is guided (it
// follows winning lines). A failed check prints the seed and keeps the episode's recording, which
// replays the failure: tavolin8 --headless --script RECORDING. A crash prints the same before the
// process dies. Exit status 0 when every check held.
//
//   soak [--seed N] [--episodes N] [--events N] [--guided-every N] [--out DIR] [--keep] [--verbose]
// --keep keeps every recording and data directory, not only those of failed episodes (a leak report
// at exit names no episode: run the suspects one by one, then replay the recording).
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "Monkey.h"

// Present in the sanitizer runtimes only: their reports end with this callback, and LeakSanitizer can
// look for leaks while the program runs (nonzero: some were found and reported).
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));
extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

namespace fs = std::filesystem;

namespace {

// What a crash says: filled in before each episode, written by the handlers with write(2) only.
char crashNote[1024] = "soak: crashed before the first episode\n";

void writeCrashNote() {
    const ssize_t ignored = ::write(STDERR_FILENO, crashNote, std::strlen(crashNote));
    (void)ignored;
}

void onFatalSignal(int signal) {
    writeCrashNote();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

long number(const char* text, const char* flag) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!end || *end || value < 0) {
        std::fprintf(stderr, "soak: %s needs a whole number, not '%s'\n", flag, text);
        std::exit(2);
    }
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t seed = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) % 1000000007;
    long episodes = 10, events = 1000, guidedEvery = 4;
    std::string out;
    bool verbose = false, keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--seed" && hasValue) seed = static_cast<std::uint64_t>(number(argv[++i], "--seed"));
        else if (arg == "--episodes" && hasValue) episodes = number(argv[++i], "--episodes");
        else if (arg == "--events" && hasValue) events = number(argv[++i], "--events");
        else if (arg == "--guided-every" && hasValue) guidedEvery = number(argv[++i], "--guided-every");
        else if (arg == "--out" && hasValue) out = argv[++i];
        else if (arg == "--verbose") verbose = true;
        else if (arg == "--keep") keep = true;
        else {
            std::fprintf(stderr,
                         "usage: soak [--seed N] [--episodes N] [--events N] [--guided-every N] [--out DIR] [--keep] "
                         "[--verbose]\n");
            return 2;
        }
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (out.empty()) out = (fs::temp_directory_path() / ("tavolin8-soak-" + std::to_string(::getpid()))).string();
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "soak: cannot make %s: %s\n", out.c_str(), ec.message().c_str());
        return 2;
    }
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(s, onFatalSignal);
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(writeCrashNote);

    const auto start = std::chrono::steady_clock::now();
    long totalEvents = 0, totalFrames = 0;
    int deals = 0, wins = 0, launches = 0, failed = 0;
    long ran = 0;
    for (long e = 0; e < episodes; ++e, ++ran) {
        soak::EpisodeOptions options;
        options.seed = seed + static_cast<std::uint64_t>(e);
        options.events = static_cast<int>(events);
        options.guided = guidedEvery > 0 && e % guidedEvery == guidedEvery - 1;
        const fs::path data = fs::path(out) / ("data-" + std::to_string(options.seed));
        fs::remove_all(data, ec);
        fs::create_directories(data, ec);
        options.dataDir = data.string() + "/";
        options.recording = (fs::path(out) / ("episode-" + std::to_string(options.seed) + ".script")).string();
        std::snprintf(crashNote, sizeof crashNote,
                      "soak: crashed in the episode of seed %llu%s; replay: tavolin8 --headless --script %s\n",
                      static_cast<unsigned long long>(options.seed), options.guided ? " (guided)" : "",
                      options.recording.c_str());

        soak::EpisodeResult result = soak::Monkey(options).run();
        // Whatever the episode left unreachable leaked in it: the game and its scenes are gone.
        if (__lsan_do_recoverable_leak_check && __lsan_do_recoverable_leak_check() != 0)
            result.failures.push_back("memory leaked in this episode (the LeakSanitizer report above)");
        totalEvents += result.events;
        totalFrames += result.frames;
        deals += result.deals;
        wins += result.wins;
        launches += result.launches;
        if (!result.failures.empty()) {
            ++failed;
            std::fprintf(stderr, "soak: FAILED in the episode of seed %llu%s %s:\n",
                         static_cast<unsigned long long>(options.seed), options.guided ? " (guided)" : "",
                         result.failedAt < 0 ? "at its end"
                                             : ("after event " + std::to_string(result.failedAt)).c_str());
            for (const std::string& failure : result.failures) std::fprintf(stderr, "  %s\n", failure.c_str());
            std::fprintf(stderr, "  replay: tavolin8 --headless --script %s\n", options.recording.c_str());
            // A leak is reported again by every later check: the first one is the one to look at.
            if (__lsan_do_recoverable_leak_check) {
                ++ran;
                break;
            }
        } else if (!keep) {
            fs::remove(options.recording, ec);
            fs::remove_all(data, ec);
        }
        if (verbose)
            std::fprintf(stderr, "soak: seed %llu: %ld events, %ld frames, %d deals, %d wins, %d launches\n",
                         static_cast<unsigned long long>(options.seed), result.events, result.frames, result.deals,
                         result.wins, result.launches);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("soak: base seed %llu: %ld episodes, %ld events, %ld frames, %d deals, %d wins, %d launches, "
                "%d failed, %.1f s\n",
                static_cast<unsigned long long>(seed), ran, totalEvents, totalFrames, deals, wins, launches,
                failed, seconds);
    if (failed == 0 && !keep) fs::remove_all(out, ec);
    // What a leak report at exit (the sanitizers check when the process ends) is about.
    std::snprintf(crashNote, sizeof crashNote,
                  "soak: the report above came at the exit, after all episodes of base seed %llu; run them "
                  "one by one with --episodes 1 --keep to find the one, then replay its recording\n",
                  static_cast<unsigned long long>(seed));
    return failed == 0 ? 0 : 1;
}
