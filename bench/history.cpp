// The history's costs on the game thread: one move recorded into a full history (the oldest record
// is dropped, the rest move down), undo, and the copy into and out of a saved game.
#include <benchmark/benchmark.h>

#include "history/History.h"
#include "tableau/Rules.h"

namespace {

History fullHistory() {
    History history;
    const Card five(5, Card::HEARTS), eight(8, Card::CLUBS);
    for (std::size_t i = 0; i < History::LIMIT; ++i) history.add(0, 6, 1, 6, &five, &eight);
    return history;
}

void BM_AddToFullHistory(benchmark::State& state) {
    History history = fullHistory();
    const Card drawn(9, Card::SPADES);
    for (auto _ : state) history.add(&drawn);
    benchmark::DoNotOptimize(history.size());
}
BENCHMARK(BM_AddToFullHistory);

void BM_UndoAndAdd(benchmark::State& state) {
    History history = fullHistory();
    for (auto _ : state) {
        Command command = history.undo();
        benchmark::DoNotOptimize(command.getFromCard());
        history.add(true);
    }
}
BENCHMARK(BM_UndoAndAdd);

void BM_SaveRestoreFullHistory(benchmark::State& state) {
    const History history = fullHistory();
    for (auto _ : state) {
        VariantMap saved;
        history.save(saved, "h");
        History restored;
        restored.restore(saved, "h");
        benchmark::DoNotOptimize(History::isWellFormed(restored.getCommands()));
    }
}
BENCHMARK(BM_SaveRestoreFullHistory)->Unit(benchmark::kMillisecond);

void BM_HintOnAFullRow(benchmark::State& state) {
    // Seven uncovered cards without a tableau pair: the search walks everything before the waste.
    const int tableau[] = {1, 2, 3, 4, 5, 6, 1};
    for (auto _ : state) benchmark::DoNotOptimize(rules::findHint(tableau, 10, 2));
}
BENCHMARK(BM_HintOnAFullRow);

}  // namespace

BENCHMARK_MAIN();
