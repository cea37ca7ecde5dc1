/*
 * Keeps the current streak, the best streak and the sum and count of winning times as separate
 * store entries, from which the readers work out their answers at each call. A win updates them in
 * one batch, a loss only zeroes the current streak. The counters of games played and won are only
 * read here.
 */
#include "store/WinStatistics.h"

#include <algorithm>

#include "felt/io/KeyValueStore.h"

namespace {
felt::KeyValueStore& use(felt::KeyValueStore* store) { return store ? *store : felt::KeyValueStore::shared(); }
}  // namespace

void WinStatistics::recordWin(float seconds, felt::KeyValueStore* store) {
    felt::KeyValueStore& kv = use(store);
    const felt::KeyValueStore::Batch together(kv);  // one write of the file, not four
    const int streak = std::max(0, kv.getInt(STREAK_KEY, 0)) + 1;
    kv.setInt(STREAK_KEY, streak);
    if (streak > kv.getInt(BEST_STREAK_KEY, 0)) kv.setInt(BEST_STREAK_KEY, streak);
    // Negative values count as 0 on both sides, and so does NaN, because std::max keeps its first
    // argument when the comparison is false.
    kv.setFloat(WIN_TIME_SUM_KEY, std::max(0.0f, kv.getFloat(WIN_TIME_SUM_KEY, 0)) + std::max(0.0f, seconds));
    kv.setInt(WIN_TIME_COUNT_KEY, std::max(0, kv.getInt(WIN_TIME_COUNT_KEY, 0)) + 1);
}

void WinStatistics::recordLoss(felt::KeyValueStore* store) {
    felt::KeyValueStore& kv = use(store);
    // A streak already at 0 is not stored again.
    if (kv.getInt(STREAK_KEY, 0) != 0) kv.setInt(STREAK_KEY, 0);
}

void WinStatistics::reset(felt::KeyValueStore* store) {
    felt::KeyValueStore& kv = use(store);
    const felt::KeyValueStore::Batch together(kv);
    kv.setInt(STREAK_KEY, 0);
    kv.setInt(BEST_STREAK_KEY, 0);
    kv.setFloat(WIN_TIME_SUM_KEY, 0);
    kv.setInt(WIN_TIME_COUNT_KEY, 0);
}

int WinStatistics::getStreak(felt::KeyValueStore* store) { return std::max(0, use(store).getInt(STREAK_KEY, 0)); }

int WinStatistics::getBestStreak(felt::KeyValueStore* store) {
    felt::KeyValueStore& kv = use(store);
    // The current streak is included, so the best is never below it: a best of 3 with a streak of
    // 5 reads 5.
    return std::max({0, kv.getInt(BEST_STREAK_KEY, 0), kv.getInt(STREAK_KEY, 0)});
}

std::optional<float> WinStatistics::getAverageWinTime(felt::KeyValueStore* store) {
    felt::KeyValueStore& kv = use(store);
    const int count = kv.getInt(WIN_TIME_COUNT_KEY, 0);
    const float sum = kv.getFloat(WIN_TIME_SUM_KEY, 0);
    // Written as a negation so that a NaN sum also gives nothing.
    if (count <= 0 || !(sum >= 0)) return std::nullopt;
    return sum / static_cast<float>(count);
}

long long WinStatistics::getGamesPlayed(felt::KeyValueStore* store) {
    felt::KeyValueStore& kv = use(store);
    return std::max<long long>(kv.getInt("playCntKey", 0), kv.getInt("clearCntKey", 0));
}

std::optional<int> WinStatistics::getWinRatePercent(felt::KeyValueStore* store) {
    const long long played = getGamesPlayed(store);
    const long long won = use(store).getInt("clearCntKey", 0);
    if (played <= 0) return std::nullopt;
    // 2 wins in 3 games give 200 / 3 = 66. The test above keeps the clamp's bounds in order.
    return static_cast<int>(std::clamp(won, 0LL, played) * 100 / played);
}
