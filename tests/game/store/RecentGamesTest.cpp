// The last games for the statistics' chart: at most MAX_GAMES, oldest first, the oldest going when a
// new one comes; the best and average winning times of those held; all of it back after a restart.
#include "store/RecentGames.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "game/store/WritableDir.h"

namespace {

class RecentGamesTest : public ::testing::Test {
protected:
    void SetUp() override { games()->loadData(); }
    void TearDown() override { games()->loadData(); }
    static RecentGames* games() { return RecentGames::getInstance(); }

    WritableDir dir;
};

}  // namespace

TEST_F(RecentGamesTest, KeepsTheLastFiftyOldestFirst) {
    for (int i = 1; i <= RecentGames::MAX_GAMES + 7; ++i) EXPECT_TRUE(games()->record(i % 3 == 0, static_cast<float>(i)));
    games()->loadData();
    const auto& held = games()->games();
    ASSERT_EQ(held.size(), static_cast<std::size_t>(RecentGames::MAX_GAMES));
    EXPECT_EQ(held.front(), (RecentGames::Game{false, 8}));
    EXPECT_EQ(held.back(), (RecentGames::Game{true, 57}));
}

TEST_F(RecentGamesTest, BestAndAverageAreOfTheGamesWon) {
    EXPECT_FALSE(games()->bestWinTime());
    EXPECT_FALSE(games()->averageWinTime());
    games()->record(false, 20);  // a quick loss is not the best time
    games()->record(true, 120);
    games()->record(true, 90);
    games()->record(false, 500);
    games()->record(true, 150);
    ASSERT_TRUE(games()->bestWinTime());
    EXPECT_FLOAT_EQ(*games()->bestWinTime(), 90);
    EXPECT_FLOAT_EQ(*games()->averageWinTime(), 120);
}

TEST_F(RecentGamesTest, TimesThatAreNotTimesAreKeptAsNone) {
    games()->record(true, -3);
    games()->record(false, std::numeric_limits<float>::infinity());
    games()->record(false, std::nanf(""));
    games()->loadData();
    ASSERT_EQ(games()->games().size(), 3u);
    for (const RecentGames::Game& game : games()->games()) EXPECT_EQ(game.seconds, 0);
}

TEST_F(RecentGamesTest, ResetEmptiesTheFile) {
    games()->record(true, 60);
    games()->reset();
    games()->loadData();
    EXPECT_TRUE(games()->games().empty());
}
