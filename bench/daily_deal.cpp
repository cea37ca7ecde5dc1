// The deal of the day: the work of choosing it when the player asks for it (the New dialog's choice,
// --daily), on the game thread before the deal starts.
//   DailyDeal/Day   — one day after another, the mean time of a day's deal.
//   DailyDeal/Sweep — TAVOLIN8_DAILY_DAYS days from 2026-01-01 (3,650 by default, ten years): the
//                     median, 99th percentile and maximum time of a day's deal, the seeds tried
//                     (mean and most) and the days without a deal (0 expected).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "solver/DailyDeal.h"

namespace {

const long long kFirstDay = CalendarDay{2026, 1, 1}.dayNumber();

void OneDay(benchmark::State& state) {
    long long day = kFirstDay;
    for (auto _ : state) {
        auto deal = solver::dailyDeal(CalendarDay::fromDayNumber(day++));
        benchmark::DoNotOptimize(deal);
    }
}
BENCHMARK(OneDay)->Name("DailyDeal/Day")->Unit(benchmark::kMicrosecond);

void Sweep(benchmark::State& state) {
    const char* text = std::getenv("TAVOLIN8_DAILY_DAYS");
    const int days = text && std::atoi(text) > 0 ? std::atoi(text) : 3650;
    for (auto _ : state) {
        std::vector<double> micros;
        micros.reserve(static_cast<std::size_t>(days));
        double attempts = 0;
        int most = 0, missing = 0;
        for (int i = 0; i < days; ++i) {
            const auto start = std::chrono::steady_clock::now();
            const auto deal = solver::dailyDeal(CalendarDay::fromDayNumber(kFirstDay + i));
            micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
            if (!deal) {
                ++missing;
                continue;
            }
            attempts += deal->attempt + 1;
            most = std::max(most, deal->attempt + 1);
        }
        std::sort(micros.begin(), micros.end());
        state.counters["median_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[micros.size() * 99 / 100];
        state.counters["max_us"] = micros.back();
        state.counters["seeds_mean"] = attempts / std::max(1, days - missing);
        state.counters["seeds_most"] = most;
        state.counters["days_without_deal"] = missing;
    }
}
BENCHMARK(Sweep)->Name("DailyDeal/Sweep")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
