/*
 * Runs the deal finder over seeds 1 to 40 and judges its deals with a separate call to the solver,
 * so the finder's own word is not taken for it. Finders built from one seed produce the same
 * shuffles, which lets a second finder replay what the first one went through. Each test builds
 * new finders per seed, because every shuffle moves a finder on.
 */
#include "solver/DealFinder.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "solver/Position.h"
#include "solver/Solver.h"

using solver::DealFinder;
using solver::Position;
using solver::Verdict;

namespace {

// A deal that makes no position fails the test here but does not stop it, so UNKNOWN is returned
// instead of reading an empty optional.
Verdict verdictOf(const std::vector<Card>& deal) {
    const std::optional<Position> position = Position::fromDeal(deal);
    EXPECT_TRUE(position);
    return position ? solver::solve(*position).verdict : Verdict::UNKNOWN;
}

TEST(DealFinder, HandsOutWholeShuffledDealsThatAreProvenWinnable) {
    std::set<std::vector<std::pair<int, int>>> distinct;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        DealFinder finder(seed);
        const std::optional<std::vector<Card>> deal = finder.find();
        ASSERT_TRUE(deal);
        ASSERT_EQ(deal->size(), 52u);
        std::set<std::pair<int, int>> cards;
        std::vector<std::pair<int, int>> order;
        for (std::size_t i = 0; i < deal->size(); ++i) {
            const Card& card = (*deal)[i];
            EXPECT_TRUE(card.number >= 1 && card.number <= 13 && card.type >= Card::CLUBS &&
                        card.type <= Card::SPADES);
            EXPECT_EQ(card.status, i < 28 ? Card::OPENED : Card::NOT_OPENED) << i;
            cards.insert({card.number, card.type});
            order.push_back({card.number, card.type});
        }
        EXPECT_EQ(cards.size(), 52u) << "every card once";
        // The sorted set above loses the order of the cards; the vector keeps it, so two deals
        // differ here when any place differs.
        distinct.insert(order);
        EXPECT_EQ(verdictOf(*deal), Verdict::WINNABLE);
    }
    EXPECT_EQ(distinct.size(), 40u);
}

// The kept deal is the first proven one of the finder's shuffles: every shuffle before it was
// refused because it is not winnable, so nothing winnable is thrown away for no reason and nothing
// unproven gets through.
TEST(DealFinder, SkipsExactlyTheShufflesThatAreNotWinnable) {
    int skipped = 0;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        DealFinder finder(seed), shuffles(seed);
        const std::optional<std::vector<Card>> deal = finder.find();
        ASSERT_TRUE(deal);
        // The last try is the kept one: with lastTries() at 3, two shuffles are checked as refused
        // and the third is compared below.
        for (int i = 1; i < finder.lastTries(); ++i, ++skipped)
            EXPECT_NE(verdictOf(shuffles.shuffle()), Verdict::WINNABLE);
        const std::vector<Card> kept = shuffles.shuffle();
        ASSERT_EQ(kept.size(), deal->size());
        for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_TRUE(kept[i].isSame((*deal)[i])) << i;
    }
    EXPECT_GT(skipped, 0) << "a third of all deals cannot be won: some seed must have skipped one";
}

TEST(DealFinder, GivesUpAfterTheTriesItWasAllowed) {
    // Seeds whose first shuffle is not winnable: with a single try there is no deal.
    int checked = 0;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        DealFinder probe(seed);
        if (verdictOf(probe.shuffle()) == Verdict::WINNABLE) continue;
        DealFinder finder(seed);
        EXPECT_FALSE(finder.find(1)) << seed;
        EXPECT_EQ(finder.lastTries(), 1);
        ++checked;
    }
    // Without this the test would pass having checked nothing, if every first shuffle were
    // winnable.
    EXPECT_GT(checked, 0);
}

}  // namespace
