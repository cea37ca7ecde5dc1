// The results of the deals of the day: a day won keeps its best time and stays won, a day only
// played is kept as played, the streak counts days won in a row up to today (or yesterday while
// today's deal is open), and everything comes back from the file at the next start, the oldest days
// going once MAX_DAYS are kept.
#include "store/DailyResults.h"

#include <gtest/gtest.h>

#include "felt/io/FileService.h"
#include "game/store/WritableDir.h"

namespace {

CalendarDay day(const char* text) { return *CalendarDay::parse(text); }

class DailyResultsTest : public ::testing::Test {
protected:
    void SetUp() override { results()->loadData(); }
    void TearDown() override { results()->loadData(); }
    static DailyResults* results() { return DailyResults::getInstance(); }
    // As the next start of the game.
    static void restart() { results()->loadData(); }

    WritableDir dir;
};

}  // namespace

TEST_F(DailyResultsTest, ADayKeepsItsBestTimeAndAWinIsNotUndoneByALaterLoss) {
    const CalendarDay today = day("2026-12-26");
    EXPECT_FALSE(results()->result(today));
    EXPECT_TRUE(results()->recordPlayed(today));
    ASSERT_TRUE(results()->result(today));
    EXPECT_FALSE(results()->result(today)->won);

    EXPECT_TRUE(results()->recordWin(today, 200));
    EXPECT_TRUE(results()->recordWin(today, 150));
    EXPECT_TRUE(results()->recordWin(today, 180));
    EXPECT_TRUE(results()->recordPlayed(today));
    restart();
    ASSERT_TRUE(results()->result(today));
    EXPECT_TRUE(results()->result(today)->won);
    EXPECT_FLOAT_EQ(results()->result(today)->seconds, 150);
    EXPECT_FALSE(results()->result(day("2026-12-25"))) << "only the day played";
}

TEST_F(DailyResultsTest, TheStreakCountsDaysWonInARowUpToToday) {
    for (const char* won : {"2026-12-20", "2026-12-22", "2026-12-23", "2026-12-24", "2026-12-25"})
        results()->recordWin(day(won), 100);
    results()->recordPlayed(day("2026-12-21"));  // played, not won: the run before it ends there
    const struct {
        const char* today;
        int streak;
    } cases[] = {
        {"2026-12-25", 4},  // today won
        {"2026-12-26", 4},  // today's deal still open: yesterday's run stands
        {"2026-12-27", 0},  // a day missed
        {"2026-12-21", 1},  // before the later wins: only the 20th
        {"2026-12-19", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(results()->streak(day(c.today)), c.streak) << c.today;
    EXPECT_EQ(results()->bestStreak(), 4);
    EXPECT_EQ(results()->daysWon(), 5);

    // The missing day won late (a deal of the 21st finished later) joins the two runs.
    results()->recordWin(day("2026-12-21"), 300);
    EXPECT_EQ(results()->streak(day("2026-12-26")), 6);
    EXPECT_EQ(results()->bestStreak(), 6);
    restart();
    EXPECT_EQ(results()->streak(day("2026-12-26")), 6);
    EXPECT_EQ(results()->bestStreak(), 6);
}

TEST_F(DailyResultsTest, TheFileKeepsTheNewestDaysAndTheBestStreakOutlivesThem) {
    const long long first = day("2025-01-01").dayNumber();
    for (int i = 0; i < 10; ++i) results()->recordWin(CalendarDay::fromDayNumber(first + i), 60);
    for (int i = 20; i < 20 + DailyResults::MAX_DAYS; ++i)
        results()->recordPlayed(CalendarDay::fromDayNumber(first + i));
    restart();
    EXPECT_EQ(results()->days().size(), static_cast<std::size_t>(DailyResults::MAX_DAYS));
    EXPECT_FALSE(results()->result(CalendarDay::fromDayNumber(first))) << "the oldest went";
    EXPECT_TRUE(results()->result(CalendarDay::fromDayNumber(first + 19 + DailyResults::MAX_DAYS)));
    EXPECT_EQ(results()->bestStreak(), 10);
    EXPECT_EQ(results()->daysWon(), 0);

    results()->reset();
    restart();
    EXPECT_TRUE(results()->days().empty());
    EXPECT_EQ(results()->bestStreak(), 0);
}

TEST_F(DailyResultsTest, EntriesThatAreNotDaysAreDroppedAndTheRestKept) {
    using felt::Variant;
    using felt::VariantMap;
    VariantMap days{
        {"2026-12-24", VariantMap{{"won", Variant(true)}, {"time", Variant(95.5f)}}},
        {"2026-12-25", VariantMap{{"won", Variant(false)}}},
        {"2026-02-30", VariantMap{{"won", Variant(true)}, {"time", Variant(10.0f)}}},  // no such day
        {"2026-12-23", VariantMap{{"won", Variant(true)}}},                           // won without a time
        {"2026-12-22", VariantMap{{"won", Variant(true)}, {"time", Variant(-4.0f)}}},  // a negative time
        {"2026-12-21", Variant(3)},
    };
    ASSERT_TRUE(felt::FileService::shared().writeVariantMap(
        VariantMap{{DailyResults::DAYS_KEY, days}, {DailyResults::BEST_STREAK_KEY, Variant(2)}},
        dir.file(DailyResults::FILE_NAME)));
    ::testing::internal::CaptureStderr();
    restart();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("kept as"), std::string::npos) << said;
    EXPECT_EQ(results()->days().size(), 2u);
    ASSERT_TRUE(results()->result(day("2026-12-24")));
    EXPECT_FLOAT_EQ(results()->result(day("2026-12-24"))->seconds, 95.5f);
    EXPECT_FALSE(results()->result(day("2026-12-25"))->won);
    EXPECT_EQ(results()->bestStreak(), 2);
    restart();
    EXPECT_EQ(results()->days().size(), 2u) << "what was kept was written back";
}
