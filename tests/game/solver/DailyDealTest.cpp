// The deal of the day: drawn from the date alone (the same cards for two draws of one date, other
// cards the next day), always a full deal that the solver proves winnable, and fixed for good: the
// pinned codes catch any change of the generator or the seeds, which would hand players of one day
// different deals on different builds.
#include "solver/DailyDeal.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "solver/Position.h"
#include "solver/Solver.h"
#include "store/DealCode.h"

namespace {

CalendarDay day(const char* text) { return *CalendarDay::parse(text); }

std::string codeOf(const CalendarDay& date) {
    const std::optional<solver::DailyDeal> daily = solver::dailyDeal(date);
    return daily ? DealCode::encode(daily->deal) : std::string();
}

}  // namespace

TEST(DailyDeal, OneDateOneDealAnotherDateAnotherDeal) {
    const CalendarDay today = day("2026-12-26");
    const std::string first = codeOf(today);
    ASSERT_EQ(first.size(), DealCode::LENGTH);
    EXPECT_EQ(codeOf(today), first) << "a second draw of the same date";
    EXPECT_EQ(codeOf(CalendarDay{2026, 12, 26}), first) << "the date alone decides";
    EXPECT_NE(codeOf(day("2026-12-27")), first);
    EXPECT_NE(codeOf(day("2025-12-26")), first) << "the same day of another year";
}

TEST(DailyDeal, EveryDayOfTwoYearsIsAFullDealTheSolverProvesWinnable) {
    std::set<std::string> codes;
    const long long from = day("2026-01-01").dayNumber();
    for (long long n = from; n < from + 730; ++n) {
        const CalendarDay date = CalendarDay::fromDayNumber(n);
        SCOPED_TRACE(date.text());
        const std::optional<solver::DailyDeal> daily = solver::dailyDeal(date);
        ASSERT_TRUE(daily);
        ASSERT_EQ(daily->deal.size(), 52u);
        for (std::size_t i = 0; i < 52; ++i)
            ASSERT_EQ(daily->deal[i].status, i < solver::PLACES ? Card::OPENED : Card::NOT_OPENED) << i;
        const std::string code = DealCode::encode(daily->deal);
        ASSERT_FALSE(code.empty()) << "52 distinct cards";
        const std::optional<solver::Position> position = solver::Position::fromDeal(daily->deal);
        ASSERT_TRUE(position);
        solver::Limits limits;
        limits.wantLine = false;
        EXPECT_EQ(solver::solve(*position, limits).verdict, solver::Verdict::WINNABLE);
        // A shuffle that was not proven is skipped, never handed out.
        for (int attempt = 0; attempt < daily->attempt; ++attempt) {
            const auto skipped = solver::Position::fromDeal(solver::dailyShuffle(date, attempt));
            ASSERT_TRUE(skipped);
            EXPECT_NE(solver::solve(*skipped, limits).verdict, solver::Verdict::WINNABLE) << attempt;
        }
        codes.insert(code);
    }
    EXPECT_EQ(codes.size(), 730u) << "no two days share a deal";
}

TEST(DailyDeal, TheDealsOfPinnedDatesNeverChange) {
    // Written down from this generator; a player on any build gets these cards on these days. Two of
    // them come from the day's second seed, the first shuffle not being proven winnable.
    const struct {
        const char* date;
        const char* code;
    } pinned[] = {
        {"1970-01-01", "7pjN7B9ED64FkyE4EiFynigLFgL6fUCtvTeNL29Y"},
        {"2026-12-26", "2ALpXdU9pLfLjRNsuqsmVkHRmtDjyAH2E3KVh7E8"},
        {"2028-02-29", "5cY56juDndVseBqJhSAnSCFG3Rx83i3Xaqp5GHCE"},
    };
    for (const auto& p : pinned) EXPECT_EQ(codeOf(day(p.date)), p.code) << p.date;
}
