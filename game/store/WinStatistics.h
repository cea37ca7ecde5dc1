// The statistics beyond games played and won: the winning streak (current and best) and the average
// time of the games won, kept in the settings store; and the win rate, read from the play counters.
//
// A game ends the streak when it is left unwon after play began (a move was made or the clock
// started): Retry, New Game or another deal. A game saved on the way to the background is not left.
// Game thread only.
#pragma once

#include <optional>

namespace felt {
class KeyValueStore;
}

class WinStatistics {
public:
    // Store keys (integers, and a float of seconds), 0 when never written.
    static constexpr const char* STREAK_KEY = "winStreakKey";
    static constexpr const char* BEST_STREAK_KEY = "bestStreakKey";
    static constexpr const char* WIN_TIME_SUM_KEY = "winTimeSumKey";
    static constexpr const char* WIN_TIME_COUNT_KEY = "winTimeCntKey";

    WinStatistics() = delete;

    // A won game that took `seconds`.
    static void recordWin(float seconds, felt::KeyValueStore* store = nullptr);
    // A game left unwon after play began.
    static void recordLoss(felt::KeyValueStore* store = nullptr);
    // The statistics reset: the streaks and the winning times go with the best times and counters.
    static void reset(felt::KeyValueStore* store = nullptr);

    static int getStreak(felt::KeyValueStore* store = nullptr);
    static int getBestStreak(felt::KeyValueStore* store = nullptr);
    // Seconds, or nothing before the first win.
    static std::optional<float> getAverageWinTime(felt::KeyValueStore* store = nullptr);
    // Games played as the statistics show them: "playCntKey", but never fewer than the games won
    // (counters of older versions did not count a game whose first action was a draw).
    static long long getGamesPlayed(felt::KeyValueStore* store = nullptr);
    // Games won per game played, 0-100 rounded down, or nothing before a game was played.
    static std::optional<int> getWinRatePercent(felt::KeyValueStore* store = nullptr);
};
