// Start-up of the whole program: from exec to the first drawn frame, headless (the launcher draws the
// last frame of a --frames run). Each iteration starts a fresh process in a fresh data directory.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

void StartToFirstFrameHeadless(benchmark::State& state) {
    const auto data = std::filesystem::temp_directory_path() / "tavolin8-bench-startup";
    std::vector<std::string> args = {TAVOLIN8_BINARY, "--headless", "--frames", "1", "--data-dir", data.string()};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(data);
        state.ResumeTiming();
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start the game");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the game failed");
            return;
        }
    }
    std::filesystem::remove_all(data);
}
BENCHMARK(StartToFirstFrameHeadless)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
