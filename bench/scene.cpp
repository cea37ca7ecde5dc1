// The game scene's logic on the headless director (1/60 s frames, nothing drawn): one tap on a pair
// from the touch to the move's completion callback, one undo of it until the table rests again, a
// chain of 1,000 undos, saving the game with 100 and 5,000 recorded moves (atomic write with fsync),
// and resuming a saved game of 5,000 moves, and the frame in which a game is won. BENCH_DIR picks the directory (and so the file system)
// of the saved game; the default is the system's temporary directory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "felt/action/ActionManager.h"
#include "felt/backend/HeadlessView.h"
#include "felt/core/Director.h"
#include "felt/event/Touch.h"
#include "felt/io/FileService.h"
#include "felt/io/KeyValueStore.h"
#include "felt/scene/Scene.h"
#include "scene/MainScene.h"
#include "scene/SavedGame.h"
#include "stock/Deck.h"
#include "tableau/Pyramid.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr float kFrame = felt::HeadlessView::kFrameSeconds;

// The pack in order: the bottom row is 9 10 J Q K A 2 (diamonds, then hearts), the stock h03 ... s13.
std::vector<Card> packDeal() {
    std::vector<Card> deal;
    for (int suit = 0; suit < 4; ++suit)
        for (int number = 1; number <= 13; ++number) deal.emplace_back(number, static_cast<Card::Type>(suit));
    for (std::size_t i = 0; i < deal.size(); ++i) deal[i].status = i < 28 ? Card::OPENED : Card::NOT_OPENED;
    return deal;
}

// A headless director running a game scene, with its own writable directory.
struct Table {
    Table() {
        const char* base = std::getenv("BENCH_DIR");
        std::string pattern =
            (fs::path(base ? base : fs::temp_directory_path().string()) / "tavolin8-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) dir = pattern;
        felt::FileService::shared().setWritablePath(dir.string());
        felt::KeyValueStore::shared().reload();
        felt::Director::destroyInstance();
        director = felt::Director::getInstance();
        director->setView(std::make_unique<felt::HeadlessView>());
        director->setDesignResolution(640, 960);
    }
    ~Table() {
        game = nullptr;
        felt::Director::destroyInstance();
        felt::FileService::shared().setWritablePath("");
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void start(bool retry = true) {
        felt::Scene* scene = retry ? MainScene::createRetryGame(packDeal()) : MainScene::createScene();
        director->runScene(scene);
        game = static_cast<MainScene*>(scene->getChildByTag(MainScene::LAYER_TAG));
        rest();
    }
    bool busy() const {
        return game->getMoveStatus() == MOVE_STATUS::NONE || game->getAnimationCard() ||
               game->getTouchedCard() || game->isMoveAnimating() ||
               director->getActionManager()->getNumberOfActiveActions() > 0;
    }
    void rest() {
        for (int i = 0; i < 3000 && busy(); ++i) director->drawFrame(kFrame);
    }
    void tap(felt::Vec2 point) {
        director->getView()->touchBegan(1, point);
        director->drawFrame(kFrame);
        director->getView()->touchEnded(1, point);
    }
    // Draws (and recycles) until the history holds `moves` commands.
    void recordDraws(std::size_t moves) {
        while (game->historyRef().size() < moves) {
            game->onDrawCommand();
            rest();
        }
    }

    fs::path dir;
    felt::Director* director = nullptr;
    MainScene* game = nullptr;
};

// The Queen of diamonds (3, 6) is tapped and flies onto the Ace of hearts, its only partner; timed
// from the touch to the move's completion callback (the flight of 0.07 s in frames).
void BM_TapToCompletion(benchmark::State& state) {
    Table table;
    table.start();
    int frames = 0;
    for (auto _ : state) {
        const felt::Vec2 queen = table.game->getPyramid()->getRows()[6].getSprite(3)->getPosition();
        const auto begin = Clock::now();
        table.tap(queen);
        for (frames = 1; table.game->isMoveAnimating(); ++frames) table.director->drawFrame(kFrame);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());

        table.rest();
        table.game->onUndoCommand();
        table.rest();
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_TapToCompletion)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One undo of that pair: both cards made again, put back and faded in, until the table rests.
void BM_UndoOfAPair(benchmark::State& state) {
    Table table;
    table.start();
    int frames = 0;
    for (auto _ : state) {
        table.tap(table.game->getPyramid()->getRows()[6].getSprite(3)->getPosition());
        table.rest();
        const auto begin = Clock::now();
        table.game->onUndoCommand();
        for (frames = 0; table.busy(); ++frames) table.director->drawFrame(kFrame);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_UndoOfAPair)->UseManualTime()->Unit(benchmark::kMicrosecond);

// 1,000 recorded draws and recycles taken back one after the other, each animation run to its end.
void BM_UndoChainOf1000(benchmark::State& state) {
    Table table;
    for (auto _ : state) {
        table.start();
        table.recordDraws(1000);
        const auto begin = Clock::now();
        while (table.game->historyRef().canUndo()) {
            table.game->onUndoCommand();
            table.rest();
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
    }
}
BENCHMARK(BM_UndoChainOf1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// saveCardsInfo: the whole game into "cards", written to a temporary file, fsynced, renamed over the
// old one and the directory synced.
void BM_SaveCardsInfo(benchmark::State& state) {
    Table table;
    table.start();
    table.recordDraws(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) table.game->saveCardsInfo();
    state.counters["bytes"] = static_cast<double>(fs::file_size(MainScene::savedGamePath()));
}
BENCHMARK(BM_SaveCardsInfo)->Arg(100)->Arg(5000)->Unit(benchmark::kMillisecond);

// Resuming a saved game of 5,000 moves: the file read, checked in full and applied to a new scene
// (the scene is built beforehand, untimed; its deal is replaced by the saved game).
void BM_RestoreOf5000(benchmark::State& state) {
    Table table;
    table.start();
    table.recordDraws(5000);
    table.game->saveCardsInfo();
    const std::string saved = MainScene::savedGamePath();
    const fs::path copy = table.dir / "cards.5000";
    fs::copy_file(saved, copy, fs::copy_options::overwrite_existing);
    for (auto _ : state) {
        fs::remove(saved);
        table.start();
        fs::copy_file(copy, saved, fs::copy_options::overwrite_existing);
        const auto begin = Clock::now();
        VariantMap map = felt::FileService::shared().readVariantMap(saved);
        const bool restored = table.game->restoreGame(std::move(map));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        if (!restored || table.game->historyRef().size() != 5000)
            state.SkipWithError("the saved game was not restored");
    }
}
BENCHMARK(BM_RestoreOf5000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The frame in which a game is won: the win counted in the settings (games won, streak, best streak,
// time sum and count), the best times written, and the clear display built and stepped once. Each file
// write is atomic with two fsyncs. Counter settings_writes: writes of settings.plist in that frame.
void BM_WinFrame(benchmark::State& state) {
    Table table;
    felt::KeyValueStore& store = felt::KeyValueStore::shared();
    std::uint64_t writes = 0;
    for (auto _ : state) {
        table.start();
        const std::uint64_t before = store.getFileWrites();
        const auto begin = Clock::now();
        table.game->dispClearedCB();
        table.director->drawFrame(kFrame);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        writes = store.getFileWrites() - before;
    }
    state.counters["settings_writes"] = static_cast<double>(writes);
}
BENCHMARK(BM_WinFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// The whole start of a game scene with a saved game of 5,000 moves (the table built, the file read,
// checked, applied and deleted), next to a start that deals a new game.
void BM_StartScene(benchmark::State& state) {
    Table table;
    const bool withSavedGame = state.range(0) != 0;
    const fs::path copy = table.dir / "cards.5000";
    if (withSavedGame) {
        table.start();
        table.recordDraws(5000);
        table.game->saveCardsInfo();
        fs::copy_file(MainScene::savedGamePath(), copy, fs::copy_options::overwrite_existing);
    }
    for (auto _ : state) {
        if (withSavedGame) {
            state.PauseTiming();
            fs::copy_file(copy, MainScene::savedGamePath(), fs::copy_options::overwrite_existing);
            state.ResumeTiming();
        }
        felt::Scene* scene = MainScene::createScene();
        benchmark::DoNotOptimize(scene);
        state.PauseTiming();
        table.director->runScene(scene);
        table.director->drawFrame(kFrame);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartScene)->Arg(0)->Arg(1)->ArgName("savedGame")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
