// The automation driver: a headless script of 10,000 frames ending with a state dump, run as a user
// runs it (the whole tavolin8 process: start-up, the frames, the dump), on a table at rest and on a
// table being played; and the state dump alone on a dealt game.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "desktop/automation/DealFile.h"
#include "desktop/automation/StateDump.h"
#include "felt/backend/HeadlessView.h"
#include "felt/core/Director.h"
#include "felt/io/FileService.h"
#include "felt/io/KeyValueStore.h"
#include "felt/scene/Scene.h"
#include "scene/MainScene.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::vector<Card> pack() {
    std::vector<Card> cards;
    for (int suit = Card::CLUBS; suit <= Card::SPADES; ++suit)
        for (int number = 1; number <= 13; ++number)
            cards.emplace_back(number, static_cast<Card::Type>(suit));
    return cards;
}

// Runs the launcher on `script` (and the pack as the deal) once per iteration, in a fresh data
// directory each time.
void runScript(benchmark::State& state, const std::string& script) {
    const fs::path dir = fs::temp_directory_path() / "tavolin8-bench-automation";
    fs::create_directories(dir);
    std::ofstream(dir / "script.txt") << script;
    std::ofstream(dir / "deal.txt") << automation::DealFile::format(pack());
    const fs::path data = dir / "data";
    std::vector<std::string> args = {TAVOLIN8_BINARY, "--headless",
                                     "--data-dir",    data.string(),
                                     "--deal",        (dir / "deal.txt").string(),
                                     "--script",      (dir / "script.txt").string()};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(data);
        state.ResumeTiming();
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start the game");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the script failed");
            break;
        }
    }
    fs::remove_all(dir);
}

void ScriptOf10000FramesAtRest(benchmark::State& state) {
    runScript(state, "frames 10000\ndump " +
                         (fs::temp_directory_path() / "tavolin8-bench-automation" / "out.json").string() +
                         "\n");
}
BENCHMARK(ScriptOf10000FramesAtRest)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Draws through the whole stock and recycles it, with hints and undos in between, for 10,000 frames.
void ScriptOf10000FramesPlayed(benchmark::State& state) {
    std::string script = "idle\n";
    int frames = 30;
    while (frames < 10000 - 40) {
        script += "tap-node draw\nframes 19\ntap-node hint\nframes 9\ntap-node undo\nframes 9\n";
        frames += 40;
    }
    script += "frames " + std::to_string(10000 - frames) + "\ndump " +
              (fs::temp_directory_path() / "tavolin8-bench-automation" / "out.json").string() + "\n";
    runScript(state, script);
}
BENCHMARK(ScriptOf10000FramesPlayed)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// StateDump::build of a dealt game at rest (28 cards on the table, a full stock).
void StateDumpOfADealtGame(benchmark::State& state) {
    const fs::path data = fs::temp_directory_path() / "tavolin8-bench-dump";
    fs::remove_all(data);
    felt::FileService::shared().setWritablePath(data.string());
    felt::KeyValueStore::shared().reload();
    felt::Director::destroyInstance();
    felt::Director* director = felt::Director::getInstance();
    director->setView(std::make_unique<felt::HeadlessView>());
    director->runScene(MainScene::createRetryGame(pack()));
    for (int i = 0; i < 120; ++i) director->drawFrame(felt::HeadlessView::kFrameSeconds);
    std::size_t bytes = 0;
    for (auto _ : state) {
        nlohmann::json dump = StateDump::build({120, 1});
        bytes = dump.dump().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["json_bytes"] = static_cast<double>(bytes);
    felt::Director::destroyInstance();
    fs::remove_all(data);
}
BENCHMARK(StateDumpOfADealtGame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // No sound card and no display are needed (the child processes inherit this).
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
