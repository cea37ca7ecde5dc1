// The answer time of "Hints lead to a win" on the seeded deals of bench_solver, through the game's own
// WinningHint on a headless director (the game thread's queue turned back to back, no frame waits):
//   Hint/Cold — Hint pressed at the deal with nothing known yet: the check queued for the game
//               thread, the search on its worker thread, its answer queued back, the first step
//               handed over. The worst case: in the game the search starts when the table comes to
//               rest, before Hint is pressed.
//   Hint/Warm — Hint pressed where the search had answered: at the deal, and at the last position
//               of the known winning line (the longest walk along it), answered inside the press.
// Each prints the median, 99th and 99.9th percentile and the maximum. TAVOLIN8_SOLVER_DEALS sets the
// number of deals (5,000 by default; 100000 for the full figure).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/support/SolverDeals.h"
#include "cards/Card.h"
#include "felt/core/Director.h"
#include "history/History.h"
#include "solver/Position.h"
#include "solver/WinningHint.h"

namespace {

using Clock = std::chrono::steady_clock;



// The table the advisor reads: one position at rest.
class Table final : public solver::TableView {
public:
    const std::vector<Card>& dealtCards() const override { return deal; }
    const History& recordedMoves() const override { return history; }
    std::optional<solver::Position> restingPosition() const override { return position; }
    bool isMoving() const override { return false; }

    std::vector<Card> deal;
    History history;
    std::optional<solver::Position> position;
};

struct Figures {
    std::vector<double> micros;
    void print(const char* what) {
        std::sort(micros.begin(), micros.end());
        auto quantile = [&](double q) {
            return micros[std::min(micros.size() - 1, static_cast<std::size_t>(q * micros.size()))];
        };
        std::printf("%s, %zu answers: median %.1f us, p99 %.1f us, p99.9 %.1f us, max %.1f us\n", what,
                    micros.size(), quantile(0.5), quantile(0.99), quantile(0.999), micros.back());
    }
    void count(benchmark::State& state) {
        auto quantile = [&](double q) {
            return micros[std::min(micros.size() - 1, static_cast<std::size_t>(q * micros.size()))];
        };
        state.counters["median_us"] = quantile(0.5);
        state.counters["p99_us"] = quantile(0.99);
        state.counters["p999_us"] = quantile(0.999);
        state.counters["max_us"] = micros.back();
    }
};

double microsSince(Clock::time_point begin) {
    return std::chrono::duration<double, std::micro>(Clock::now() - begin).count();
}

// Turns the game thread's queue until `done` (the worker is waited for, not polled).
template <class Done>
void turnUntil(felt::Director& director, const solver::WinningHint& hint, Done done) {
    while (!done()) {
        hint.waitForSearch(std::chrono::milliseconds(60'000));
        director.drawFrame(0);
    }
}

void HintCold(benchmark::State& state) {
    const int deals = benchsupport::solverDealCount();
    felt::Director::destroyInstance();
    felt::Director& director = *felt::Director::getInstance();
    for (auto _ : state) {
        Figures figures;
        figures.micros.reserve(deals);
        int winning = 0;
        for (int i = 0; i < deals; ++i) {
            Table table;
            table.position = *solver::Position::fromDeal(benchsupport::shuffledDeal(static_cast<std::uint32_t>(i + 1)));
            solver::WinningHint hint(table);
            std::optional<solver::HintAnswer> answer;
            const Clock::time_point begin = Clock::now();
            hint.ask([&answer](const solver::HintAnswer& a) { answer = a; });
            turnUntil(director, hint, [&] { return answer.has_value(); });
            figures.micros.push_back(microsSince(begin));
            winning += answer->step.has_value();
        }
        figures.print("cold hint (nothing known at the press)");
        std::printf("  %d of %d deals answered with a winning step\n", winning, deals);
        figures.count(state);
    }
    felt::Director::destroyInstance();
}
BENCHMARK(HintCold)->Name("Hint/Cold")->Iterations(1)->Unit(benchmark::kMillisecond);

void HintWarm(benchmark::State& state) {
    const int deals = benchsupport::solverDealCount();
    felt::Director::destroyInstance();
    felt::Director& director = *felt::Director::getInstance();
    for (auto _ : state) {
        Figures atDeal, lineEnd;
        atDeal.micros.reserve(deals);
        lineEnd.micros.reserve(deals);
        for (int i = 0; i < deals; ++i) {
            Table table;
            table.position = *solver::Position::fromDeal(benchsupport::shuffledDeal(static_cast<std::uint32_t>(i + 1)));
            solver::WinningHint hint(table);
            hint.positionChanged();  // the table came to rest: the search starts
            turnUntil(director, hint, [&] { return !hint.isBusy(); });

            std::optional<solver::HintAnswer> answer;
            Clock::time_point begin = Clock::now();
            hint.ask([&answer](const solver::HintAnswer& a) { answer = a; });
            atDeal.micros.push_back(microsSince(begin));
            if (!answer || !answer->step) continue;

            // The last position of the line: every step walked to find it.
            solver::Position last = *table.position;
            std::optional<solver::Step> step = answer->step;
            for (;;) {
                solver::Position next = last;
                if (!next.apply(*step) || next.isCleared()) break;
                last = next;
                const std::optional<solver::HintAnswer> known = hint.known(last);
                if (!known || !known->step) break;
                step = known->step;
            }
            table.position = last;
            answer.reset();
            begin = Clock::now();
            hint.ask([&answer](const solver::HintAnswer& a) { answer = a; });
            lineEnd.micros.push_back(microsSince(begin));
            if (!answer) std::printf("seed %d: the end of the line was not known\n", i + 1);
        }
        atDeal.print("warm hint at the deal");
        lineEnd.print("warm hint at the last position of the line");
        atDeal.count(state);
    }
    felt::Director::destroyInstance();
}
BENCHMARK(HintWarm)->Name("Hint/Warm")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
