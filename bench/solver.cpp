// The exact solver on seeded random deals, winning line included.
//   Solve/Deal   — one deal after another (seeds 1 to 4096, round and round), the mean time of one
//                  answer.
//   Solve/Sweep  — a whole set of deals in one go: the win rate with its 95 % (Wilson) interval,
//                  the median, 99th percentile and maximum solve time, the unknown answers and the
//                  most positions one deal needed, and the longest CPU time of one solve (the
//                  wall-clock maximum includes the scheduler's interruptions on a loaded machine).
//                  TAVOLIN8_SOLVER_DEALS sets the number of deals (5,000 by default; 100000 for the
//                  full figure).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <vector>

#include "bench/support/SolverDeals.h"
#include "cards/Card.h"
#include "solver/Solver.h"

namespace {

// CPU time of the calling thread: unlike the wall clock it leaves out the time the thread was not
// running on a busy machine.
double threadCpuMicros() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}


void SolveDeal(benchmark::State& state) {
    // Dealt beforehand: pausing the clock for every deal would cost more than most solves.
    std::vector<solver::Position> positions;
    for (std::uint32_t seed = 1; seed <= 4096; ++seed)
        positions.push_back(*solver::Position::fromDeal(benchsupport::shuffledDeal(seed)));
    std::size_t next = 0;
    std::uint64_t won = 0, deals = 0;
    for (auto _ : state) {
        const solver::Result result = solver::solve(positions[next]);
        next = (next + 1) % positions.size();
        benchmark::DoNotOptimize(result.line.data());
        won += result.verdict == solver::Verdict::WINNABLE;
        ++deals;
    }
    state.counters["win_rate"] = static_cast<double>(won) / static_cast<double>(deals);
}
BENCHMARK(SolveDeal)->Name("Solve/Deal")->Unit(benchmark::kMicrosecond);

void SolveSweep(benchmark::State& state) {
    const int deals = benchsupport::solverDealCount();
    for (auto _ : state) {
        std::vector<double> micros, cpuMicros;  // wall-clock and this thread's CPU time of each solve
        micros.reserve(deals);
        cpuMicros.reserve(deals);
        int won = 0, unknown = 0;
        std::uint64_t maxNodes = 0;
        int slowest = 0;  // the seed of the longest solve
        for (int i = 0; i < deals; ++i) {
            const solver::Position position =
                *solver::Position::fromDeal(benchsupport::shuffledDeal(static_cast<std::uint32_t>(i + 1)));
            const auto begin = std::chrono::steady_clock::now();
            const double cpuBegin = threadCpuMicros();
            const solver::Result result = solver::solve(position);
            cpuMicros.push_back(threadCpuMicros() - cpuBegin);
            const auto end = std::chrono::steady_clock::now();
            micros.push_back(std::chrono::duration<double, std::micro>(end - begin).count());
            if (micros.back() > micros[slowest]) slowest = i;
            won += result.verdict == solver::Verdict::WINNABLE;
            unknown += result.verdict == solver::Verdict::UNKNOWN;
            maxNodes = std::max(maxNodes, result.nodes);
        }
        const int slowestSeed = slowest + 1;
        std::sort(micros.begin(), micros.end());
        const double cpuMax = *std::max_element(cpuMicros.begin(), cpuMicros.end());
        auto quantile = [&](double q) {
            return micros[std::min(micros.size() - 1, static_cast<std::size_t>(q * micros.size()))];
        };

        // Wilson score interval at 95 %.
        const double n = deals, p = won / n, z = 1.959964;
        const double centre = (p + z * z / (2 * n)) / (1 + z * z / n);
        const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n);

        state.counters["deals"] = deals;
        state.counters["win_rate"] = p;
        state.counters["win_low95"] = centre - half;
        state.counters["win_high95"] = centre + half;
        state.counters["median_us"] = quantile(0.5);
        state.counters["p99_us"] = quantile(0.99);
        state.counters["max_us"] = micros.back();
        state.counters["max_cpu_us"] = cpuMax;
        state.counters["unknown"] = unknown;
        state.counters["max_nodes"] = static_cast<double>(maxNodes);
        std::printf(
            "%d deals: won %d (%.2f %%, 95 %% interval %.2f-%.2f %%), unknown %d; solve time median %.1f us, "
            "p99 %.1f us, max %.1f us (seed %d), max CPU time %.1f us; most positions %llu\n",
            deals, won, 100 * p, 100 * (centre - half), 100 * (centre + half), unknown, quantile(0.5),
            quantile(0.99), micros.back(), slowestSeed, cpuMax, static_cast<unsigned long long>(maxNodes));
    }
}
BENCHMARK(SolveSweep)->Name("Solve/Sweep")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
