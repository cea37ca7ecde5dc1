// The solver against the game's rules: hand-made deals with a known answer, an exhaustive search of
// the full game (cursor, shown cards, waste pairs and stock Kings included) on small positions, the
// game's own dead-end test, and the limits. Every winning line is replayed on the position model.
#include "solver/Solver.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <span>
#include <tuple>

#include "game/solver/Deals.h"
#include "tableau/CheckGameOverInfo.h"
#include "tableau/Rules.h"

using solver::Position;
using solver::Result;
using solver::Spot;
using solver::Step;
using solver::Verdict;

namespace {

// The line plays from `position` to the taking of the apex, every step legal.
::testing::AssertionResult replays(Position position, const std::vector<Step>& line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (position.isCleared()) return ::testing::AssertionFailure() << "won before step " << i;
        if (!position.apply(line[i]))
            return ::testing::AssertionFailure() << "step " << i << " (" << line[i] << ") refused";
    }
    if (!position.isCleared())
        return ::testing::AssertionFailure() << "the apex is still there after " << line.size() << " steps";
    return ::testing::AssertionSuccess();
}

// The whole game searched as it is played: every legal step from every reachable position, with the
// cursor and the shown cards part of the position. Nothing for a position too big to finish.
std::optional<bool> exhaustive(const Position& root, std::size_t maxPositions = 100'000) {
    using Key = std::tuple<std::uint32_t, std::uint32_t, int, int, int>;
    std::set<Key> seen;
    std::vector<Position> todo{root};
    while (!todo.empty()) {
        Position position = std::move(todo.back());
        todo.pop_back();
        if (position.isCleared()) return true;
        if (!seen.insert({position.removed, position.valid, position.cursor, position.top, position.under})
                 .second)
            continue;
        if (seen.size() > maxPositions) return std::nullopt;
        for (const Step& step : position.legalSteps()) {
            Position next = position;
            EXPECT_TRUE(next.apply(step));
            todo.push_back(std::move(next));
        }
    }
    return false;
}

std::vector<int> uncoveredNumbers(const Position& position) {
    std::vector<int> out;
    for (int k = 0; k < solver::PLACES; ++k)
        if (position.isUncovered(k)) out.push_back(position.pyramid[k].number);
    return out;
}

bool gameSaysDeadEnd(const Position& position) {
    std::vector<rules::StockEntry> entries;
    for (std::size_t i = 0; i < position.stock.size(); ++i)
        entries.push_back({position.stock[i].number, ((position.valid >> i) & 1u) != 0});
    CheckGameOverInfo info;
    return rules::isDeadEnd(uncoveredNumbers(position), entries, info);
}

TEST(Solver, HandMadeDeals) {
    struct Case {
        const char* name;
        std::vector<Card> deal;
        Verdict expected;
    };
    const Case cases[] = {
        {"every card pairs with the stock", solvertest::easyDeal(), Verdict::WINNABLE},
        {"no move at all from the start", solvertest::stuckDeal(), Verdict::NOT_WINNABLE},
        // The apex 6 is covered by all four 7s.
        {"apex buried under all its partners",
         solvertest::dealOf(
             {6, 7, 7, 7, 7, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 1},
             {2, 3, 4, 5, 6, 6, 6, 8, 9, 10, 11, 12, 13, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13}),
         Verdict::NOT_WINNABLE},
        // The apex Ace and the Ace at (0,1) are both covered by the three Queens of row 6 and
        // need the one Queen in the stock: only a search shows that they cannot both have it.
        {"two Aces, one reachable Queen",
         solvertest::dealOf(
             {1, 1, 5, 8, 6, 7, 2, 11, 3, 10, 4, 9, 13, 1, 5, 8, 6, 7, 2, 11, 1, 12, 12, 12, 3, 10, 4, 9},
             {12, 13, 13, 13, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}),
         Verdict::NOT_WINNABLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Position> position = Position::fromDeal(c.deal);
        ASSERT_TRUE(position);
        const Result result = solver::solve(*position);
        EXPECT_EQ(result.verdict, c.expected);
        if (result.verdict == Verdict::WINNABLE) {
            EXPECT_TRUE(replays(*position, result.line));
        } else {
            EXPECT_TRUE(result.line.empty());
        }
    }
}

TEST(Solver, AWonPositionIsWinnableWithNothingToDo) {
    Position position = *Position::fromDeal(solvertest::shuffledDeal(3));
    position.removed = solver::ALL_PLACES;
    const Result result = solver::solve(position);
    EXPECT_EQ(result.verdict, Verdict::WINNABLE);
    EXPECT_TRUE(result.line.empty());
}

// Small positions as play leaves them: a seeded deal played along its winning line, or with random
// moves (mostly card moves), until a few tableau cards are left; then now and then a stock card or
// two taken out (which may leave it hopeless), and a few draws.
Position smallPosition(std::mt19937& rng) {
    Position position = *Position::fromDeal(solvertest::shuffledDeal(rng()));
    const int keep = 3 + static_cast<int>(rng() % 10);
    auto left = [&] { return 28 - std::popcount(position.removed); };
    const Result result = solver::solve(position);
    if (result.verdict == Verdict::WINNABLE && rng() % 4) {
        for (std::size_t i = 0; i < result.line.size() && left() > keep; ++i)
            EXPECT_TRUE(position.apply(result.line[i]));
    } else {
        for (int moves = 0; moves < 200 && left() > keep; ++moves) {
            std::vector<Step> steps = position.legalSteps();
            if (steps.size() > 1 && rng() % 4)
                std::erase_if(steps, [](const Step& s) { return s.kind == Step::DRAW; });
            if (steps.empty()) break;
            EXPECT_TRUE(position.apply(steps[rng() % steps.size()]));
        }
    }
    for (int drop = static_cast<int>(rng() % 5) - 2; drop > 0; --drop)
        position.valid &= ~(1u << (rng() % 24));
    if (position.top >= 0 && !((position.valid >> position.top) & 1u)) position.top = -1;
    if (position.under >= 0 && !((position.valid >> position.under) & 1u)) position.under = -1;
    for (int draws = static_cast<int>(rng() % 4); draws > 0 && position.cardCount() > 0; --draws)
        position.draw();
    return position;
}

TEST(Solver, AgreesWithAnExhaustiveSearchOfTheWholeGame) {
    std::mt19937 rng(20240611);
    int compared = 0, won = 0;
    for (int i = 0; i < 300; ++i) {
        const Position position = smallPosition(rng);
        const std::optional<bool> truth = exhaustive(position);
        if (!truth) continue;
        ++compared;
        const Result result = solver::solve(position);
        ASSERT_NE(result.verdict, Verdict::UNKNOWN) << "position " << i;
        ASSERT_EQ(result.verdict == Verdict::WINNABLE, *truth) << "position " << i;
        if (*truth) {
            ++won;
            EXPECT_TRUE(replays(position, result.line)) << "position " << i;
        }
    }
    // Both answers must have been put to the test.
    EXPECT_GT(won, 20);
    EXPECT_GT(compared - won, 20);
}

TEST(Solver, NeverCallsADeadEndWinnable) {
    // Random games played on the model; at every position the game's dead-end test condemns, the
    // solver must agree, and every position the solver calls winnable replays its line.
    std::mt19937 rng(7);
    int deadEnds = 0;
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        Position position = *Position::fromDeal(solvertest::shuffledDeal(seed));
        for (int move = 0; move < 120 && !position.isCleared(); ++move) {
            const bool dead = gameSaysDeadEnd(position);
            const Result result = solver::solve(position);
            ASSERT_NE(result.verdict, Verdict::UNKNOWN);
            if (dead) {
                ++deadEnds;
                ASSERT_EQ(result.verdict, Verdict::NOT_WINNABLE) << "seed " << seed << " move " << move;
            }
            if (result.verdict == Verdict::WINNABLE) {
                ASSERT_TRUE(replays(position, result.line)) << "seed " << seed;
            }
            // Mostly card moves; a draw now and then.
            std::vector<Step> steps = position.legalSteps();
            if (steps.empty()) break;
            std::vector<Step> plays;
            for (const Step& s : steps)
                if (s.kind != Step::DRAW) plays.push_back(s);
            const Step step =
                !plays.empty() && rng() % 4 ? plays[rng() % plays.size()] : steps[rng() % steps.size()];
            ASSERT_TRUE(position.apply(step));
        }
    }
    EXPECT_GT(deadEnds, 0);
}

TEST(Solver, StopsAtTheNodeCapAndOnCancel) {
    // The "two Aces" deal needs a search of more than one position to be proved hopeless.
    const Position position = *Position::fromDeal(solvertest::dealOf(
        {1, 1, 5, 8, 6, 7, 2, 11, 3, 10, 4, 9, 13, 1, 5, 8, 6, 7, 2, 11, 1, 12, 12, 12, 3, 10, 4, 9},
        {12, 13, 13, 13, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    const Result full = solver::solve(position);
    ASSERT_EQ(full.verdict, Verdict::NOT_WINNABLE);
    ASSERT_GT(full.nodes, 1u);

    solver::Limits capped;
    capped.maxNodes = full.nodes - 1;
    const Result cut = solver::solve(position, capped);
    EXPECT_EQ(cut.verdict, Verdict::UNKNOWN);
    EXPECT_FALSE(cut.cancelled);

    std::atomic<bool> cancel{true};
    solver::Limits cancelled;
    cancelled.cancel = &cancel;
    const Result stopped = solver::solve(position, cancelled);
    EXPECT_EQ(stopped.verdict, Verdict::UNKNOWN);
    EXPECT_TRUE(stopped.cancelled);
}

TEST(Solver, ModelFollowsTheStockRules) {
    // The stock list 0..5 with the numbers 1..6; entry 2 is already played.
    Position p = *Position::fromDeal(solvertest::shuffledDeal(1));
    p.stock.resize(6);
    for (int i = 0; i < 6; ++i) p.stock[i] = Card(i + 1, Card::CLUBS);
    p.valid = 0b111011;
    p.removed = solver::ALL_PLACES & ~1u;  // only the apex is left
    p.pyramid[0] = Card(12, Card::SPADES);

    struct Expect {
        int cursor, top, under;
    };
    auto check = [&](const char* what, Expect e) {
        SCOPED_TRACE(what);
        EXPECT_EQ(p.cursor, e.cursor);
        EXPECT_EQ(p.top, e.top);
        EXPECT_EQ(p.under, e.under);
    };
    EXPECT_EQ(p.draw(), 0);
    check("first draw", {1, 0, -1});
    EXPECT_EQ(p.draw(), 1);
    check("second draw", {2, 1, 0});
    EXPECT_EQ(p.draw(), 3);
    check("a played entry is skipped", {4, 3, 1});
    EXPECT_FALSE(p.apply(Step::pair(Spot::under(), Spot::top())));  // 2 + 4 do not make 13
    check("refused", {4, 3, 1});
    p.stock[1] = Card(9, Card::HEARTS);  // now under (9) + top (4) = 13
    ASSERT_TRUE(p.apply(Step::pair(Spot::under(), Spot::top())));
    check("both shown cards taken, then the automatic draw", {5, 4, 0});
    p.stock[4] = Card(1, Card::HEARTS);  // the top is now an Ace for the Queen on the apex
    bool cleared = false;
    ASSERT_TRUE(p.apply(Step::pair(Spot::tableau(0, 0), Spot::top()), &cleared));
    EXPECT_TRUE(cleared);
    check("the apex with the top card, then the automatic draw", {6, 5, 0});
    EXPECT_EQ(p.draw(), -1);
    check("the empty stock turns the waste back", {0, -1, -1});
}

}  // namespace
