// Finding a shuffle the solver proves winnable ("Winnable deals only"): the whole work a new game
// adds before its deal starts.
//   WinnableDeal/Find  — one find after another from one seeded finder, the mean time of a find.
//   WinnableDeal/Sweep — many finds from their own seeds: the median, 99th percentile and maximum
//                        time of a find (wall clock and this thread's CPU time), the shuffles tried
//                        (mean and most) and the finds that gave up. TAVOLIN8_WINNABLE_FINDS sets
//                        the number of finds (10,000 by default).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "solver/DealFinder.h"

namespace {

double threadCpuMicros() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

void FindOne(benchmark::State& state) {
    solver::DealFinder finder(1);
    std::uint64_t finds = 0, tries = 0;
    for (auto _ : state) {
        auto deal = finder.find();
        benchmark::DoNotOptimize(deal);
        tries += finder.lastTries();
        ++finds;
    }
    state.counters["tries_per_find"] = static_cast<double>(tries) / static_cast<double>(finds);
}
BENCHMARK(FindOne)->Name("WinnableDeal/Find")->Unit(benchmark::kMicrosecond);

void FindSweep(benchmark::State& state) {
    const char* env = std::getenv("TAVOLIN8_WINNABLE_FINDS");
    const int finds = env ? std::max(1, std::atoi(env)) : 10000;
    for (auto _ : state) {
        std::vector<double> micros, cpu;
        micros.reserve(finds);
        cpu.reserve(finds);
        int failed = 0, mostTries = 0;
        long tries = 0;
        for (int i = 0; i < finds; ++i) {
            solver::DealFinder finder(static_cast<std::uint32_t>(i + 1));
            const auto begin = std::chrono::steady_clock::now();
            const double cpuBegin = threadCpuMicros();
            const auto deal = finder.find();
            cpu.push_back(threadCpuMicros() - cpuBegin);
            micros.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
            failed += deal ? 0 : 1;
            tries += finder.lastTries();
            mostTries = std::max(mostTries, finder.lastTries());
        }
        std::sort(micros.begin(), micros.end());
        std::sort(cpu.begin(), cpu.end());
        auto quantile = [](const std::vector<double>& v, double q) {
            return v[std::min(v.size() - 1, static_cast<std::size_t>(q * v.size()))];
        };
        state.counters["finds"] = finds;
        state.counters["median_us"] = quantile(micros, 0.5);
        state.counters["p99_us"] = quantile(micros, 0.99);
        state.counters["max_us"] = micros.back();
        state.counters["max_cpu_us"] = cpu.back();
        state.counters["mean_tries"] = static_cast<double>(tries) / finds;
        state.counters["most_tries"] = mostTries;
        state.counters["failed"] = failed;
        std::printf(
            "%d finds: time median %.1f us, p99 %.1f us, max %.1f us (max CPU time %.1f us); shuffles per "
            "find mean %.2f, most %d; gave up %d\n",
            finds, quantile(micros, 0.5), quantile(micros, 0.99), micros.back(), cpu.back(),
            static_cast<double>(tries) / finds, mostTries, failed);
    }
}
BENCHMARK(FindSweep)->Name("WinnableDeal/Sweep")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
