/*
 * Checks the streak, best streak, average winning time and win rate that are derived from a few
 * counters in the shared settings store. Each test, or each table row, first makes a WritableDir,
 * which reloads the store from an empty directory so that no counter carries over. Games are then
 * recorded, or counters set directly to reach states that play would not give, and the getters are
 * compared with the expected figures.
 */
#include "store/WinStatistics.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "felt/io/KeyValueStore.h"
#include "game/store/WritableDir.h"

namespace {

struct History {
    const char* games;  // W a game won in 100 s, L a game left unwon
    int streak;
    int best;
    std::optional<float> average;
};

// In WWLW the streak runs 1, 2, 0, 1 while the best stays at 2. A loss adds neither time nor
// count, so the average remains 100.
TEST(WinStatistics, StreaksAndAverageFollowTheGamesWonAndLeft) {
    const History cases[] = {
        {"", 0, 0, std::nullopt},
        {"L", 0, 0, std::nullopt},
        {"W", 1, 1, 100.0f},
        {"WWL", 0, 2, 100.0f},
        {"WWLW", 1, 2, 100.0f},
        {"WLWWW", 3, 3, 100.0f},
        {"WWWLWW", 2, 3, 100.0f},
    };
    for (const History& c : cases) {
        WritableDir dir;
        for (const char* game = c.games; *game; ++game)
            *game == 'W' ? WinStatistics::recordWin(100.0f) : WinStatistics::recordLoss();
        EXPECT_EQ(WinStatistics::getStreak(), c.streak) << c.games;
        EXPECT_EQ(WinStatistics::getBestStreak(), c.best) << c.games;
        EXPECT_EQ(WinStatistics::getAverageWinTime(), c.average) << c.games;
    }
}

TEST(WinStatistics, AverageIsOverTheGamesWonSinceTheReset) {
    WritableDir dir;
    WinStatistics::recordWin(60.0f);
    WinStatistics::recordWin(90.0f);
    // (60 + 90) / 2 = 75.
    EXPECT_EQ(WinStatistics::getAverageWinTime(), 75.0f);
    WinStatistics::reset();
    EXPECT_EQ(WinStatistics::getAverageWinTime(), std::nullopt);
    EXPECT_EQ(WinStatistics::getStreak(), 0);
    EXPECT_EQ(WinStatistics::getBestStreak(), 0);
    // Games won before the winning times were kept (only the old counter knew them) do not count.
    felt::KeyValueStore::shared().setInt("clearCntKey", 9);
    // The average divides by its own count of timed wins: 30 / 1 = 30. Dividing by the old counter
    // would give about 3.
    WinStatistics::recordWin(30.0f);
    EXPECT_EQ(WinStatistics::getAverageWinTime(), 30.0f);
}

TEST(WinStatistics, AWinIsOneWriteOfTheSettingsAndSurvivesARestart) {
    WritableDir dir;
    felt::KeyValueStore& store = felt::KeyValueStore::shared();
    // Wins of 50 and 100 seconds, with a reload after each, so the second builds on values read
    // back from the file; the average becomes 150 / 2 = 75.
    for (int won = 1; won <= 2; ++won) {
        const auto writes = store.getFileWrites();
        WinStatistics::recordWin(50.0f * won);
        EXPECT_EQ(store.getFileWrites(), writes + 1);  // streak, best streak, time sum and count
        store.reload();  // as the next start reads them
        EXPECT_EQ(WinStatistics::getStreak(), won);
        EXPECT_EQ(WinStatistics::getBestStreak(), won);
    }
    EXPECT_EQ(WinStatistics::getAverageWinTime(), 75.0f);
    const auto writes = store.getFileWrites();
    WinStatistics::reset();
    EXPECT_EQ(store.getFileWrites(), writes + 1);
    // Without the reload the zero below could come from memory alone.
    store.reload();
    EXPECT_EQ(WinStatistics::getBestStreak(), 0);
}

TEST(WinStatistics, WinRateIsOfTheGamesPlayedAndNeverAboveAll) {
    struct Rate {
        int played, won;
        long long shownPlayed;
        std::optional<int> percent;
    };
    // The percentage is cut, not rounded: 5 of 12 is 41.67 and shows 41. The games shown are at
    // least the games won, so 3 won of 2 played reads as 3 and 100 percent. With no games there is
    // no rate at all, and a negative counter reads as 0.
    const Rate cases[] = {
        {0, 0, 0, std::nullopt}, {3, 0, 3, 0}, {3, 1, 3, 33}, {12, 5, 12, 41}, {4, 4, 4, 100},
        // counters of older versions did not count a game whose first move was a draw
        {0, 2, 2, 100}, {2, 3, 3, 100}, {-1, 1, 1, 100}, {-1, 0, 0, std::nullopt},
    };
    for (const Rate& c : cases) {
        WritableDir dir;
        felt::KeyValueStore::shared().setInt("playCntKey", c.played);
        felt::KeyValueStore::shared().setInt("clearCntKey", c.won);
        EXPECT_EQ(WinStatistics::getGamesPlayed(), c.shownPlayed) << c.won << "/" << c.played;
        EXPECT_EQ(WinStatistics::getWinRatePercent(), c.percent) << c.won << "/" << c.played;
    }
}

TEST(WinStatistics, DamagedValuesReadAsNothingRatherThanNonsense) {
    WritableDir dir;
    felt::KeyValueStore& store = felt::KeyValueStore::shared();
    store.setInt(WinStatistics::STREAK_KEY, -4);
    store.setInt(WinStatistics::BEST_STREAK_KEY, -1);
    store.setFloat(WinStatistics::WIN_TIME_SUM_KEY, -50.0f);
    store.setInt(WinStatistics::WIN_TIME_COUNT_KEY, 2);
    EXPECT_EQ(WinStatistics::getStreak(), 0);
    EXPECT_EQ(WinStatistics::getBestStreak(), 0);
    EXPECT_EQ(WinStatistics::getAverageWinTime(), std::nullopt);
    // The win starts from 0 in place of the negative streak, best and sum, but the stored count of
    // 2 is valid and stays, so the average is 40 / 3.
    WinStatistics::recordWin(40.0f);
    EXPECT_EQ(WinStatistics::getStreak(), 1);
    EXPECT_EQ(WinStatistics::getBestStreak(), 1);
    EXPECT_EQ(WinStatistics::getAverageWinTime(), 40.0f / 3);
}

}  // namespace
