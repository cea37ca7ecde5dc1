/*
 * Checks the pairing rules on bare card numbers: which two add up to 13, which cards a hint names
 * and in which order, and when a table has no move left. Hints and dead ends are run against
 * literal tables, then hints and the tableau scan against seeded random ones, where a plain search
 * over all pairs gives the right answer. A CheckGameOverInfo is handed to the scan by the caller
 * and afterwards holds the numbers seen, so several tests pass in a used one on purpose.
 */
#include "tableau/Rules.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>

namespace rules {
// Readable failures: T2 for the third tableau card, TOP, UNDER.
std::ostream& operator<<(std::ostream& os, const HintCard& c) {
    // The operator lives in the namespace of HintCard so that gtest finds it through
    // argument-dependent lookup; a vector of hints is then printed card by card.
    switch (c.source) {
        case HintCard::TABLEAU:
            return os << 'T' << c.index;
        case HintCard::TOP:
            return os << "TOP";
        case HintCard::UNDER:
            return os << "UNDER";
    }
    // Reached only when source holds none of the three values; it keeps a return on that path.
    return os;
}
}  // namespace rules

namespace {

using rules::HintCard;
const HintCard TOP = HintCard::top();
const HintCard UNDER = HintCard::under();
HintCard T(int i) {
    return HintCard::tableau(i);
}

struct HintCase {
    const char* name;
    std::vector<int> tableau;
    // An empty optional means there is no such waste card.
    std::optional<int> top, under;
    // Compared as a vector, so the order of the cards counts as well as their choice.
    std::vector<HintCard> expected;
};

}  // namespace

TEST(Rules, Completes13) {
    // All 169 ordered pairs are tried, so both (6, 7) and (7, 6) must answer true. A 13 completes
    // nothing, since even 13 + 1 is 14.
    for (int a = 1; a <= 13; ++a) {
        for (int b = 1; b <= 13; ++b) EXPECT_EQ(rules::completes13(a, b), a + b == 13) << a << "+" << b;
    }
}

TEST(Rules, HintSearchOrder) {
    // The expected lists fix the priorities: a King first, then a pair inside the tableau, then
    // tableau with waste, then the two waste cards. Within a hint the first card comes first, then
    // its partners, then further cards of its own number, then UNDER before TOP. For 4 9 4 9 with
    // 4 on top and 9 under it, that gives T0, the 9s T1 and T3, the other 4 at T2, UNDER, TOP.
    const HintCase cases[] = {
        {"Kings: the one under the top wins", {13, 4}, 13, 13, {UNDER}},
        {"King on top", {13}, 13, 2, {TOP}},
        {"first tableau King", {6, 13, 13}, 5, std::nullopt, {T(1)}},
        {"tableau pair with its whole class and the top",
         {5, 8, 6, 7, 5},
         8,
         std::nullopt,
         {T(0), T(1), T(4), TOP}},
        {"tableau pair wins over an earlier waste pair", {2, 6, 7}, 11, std::nullopt, {T(1), T(2)}},
        {"several later partners, then waste of either number",
         {4, 9, 4, 9},
         4,
         9,
         {T(0), T(1), T(3), T(2), UNDER, TOP}},
        {"first card pairing with the top", {2, 6}, 11, 7, {T(0), TOP}},
        {"first card pairing with the card under the top", {6, 2}, 11, 7, {T(0), UNDER}},
        {"one 6 and two waste 7s", {6}, 7, 7, {T(0), UNDER, TOP}},
        {"remembered card shows its whole class", {3, 6, 3}, 10, std::nullopt, {T(0), T(2), TOP}},
        {"waste pair only when nothing else", {1, 2}, 3, 10, {UNDER, TOP}},
        {"nothing", {1, 2, 3}, 4, 5, {}},
        {"nothing on an empty table", {}, std::nullopt, std::nullopt, {}},
        {"top alone pairs with nothing", {}, 6, std::nullopt, {}},
    };
    for (const HintCase& c : cases) {
        EXPECT_EQ(rules::findHint(c.tableau, c.top, c.under), c.expected) << c.name;
    }
}

TEST(Rules, CheckGameOverInfoSet) {
    CheckGameOverInfo info;
    // A new set is empty, and asking for a number outside 1 to 13 answers false instead of
    // failing.
    for (int n : {0, 1, 13, -1, 14, 16, 100}) EXPECT_FALSE(info.hasNumber(n)) << n;
    for (int n : {0, -5, 14, 17, 40}) info.setNumber(n);  // no card: ignored, no shift out of range
    // The sweep covers each real card number too, so an ignored value that ended up on another
    // card, such as 40 folded by 32 to 8, would show.
    for (int n = -1; n <= 17; ++n) EXPECT_FALSE(info.hasNumber(n)) << n;

    info.setNumber(1);
    info.setNumber(13);
    EXPECT_TRUE(info.hasNumber(1));
    EXPECT_TRUE(info.hasNumber(13));
    EXPECT_FALSE(info.hasNumber(12));
    // isMoveable asks for the partner, not the number itself: 12 can move because the 1 is in the
    // set, although no 12 is.
    EXPECT_TRUE(info.isMoveable(12));
    EXPECT_TRUE(info.isMoveable(13));
    EXPECT_FALSE(info.isMoveable(1));  // needs a Queen
    info.clear();
    EXPECT_FALSE(info.hasNumber(1));
    // The set is empty here, which shows that a King needs no partner and no entry of its own.
    EXPECT_TRUE(info.isMoveable(13));
}

TEST(Rules, TableauHalfOfTheDeadEndTest) {
    CheckGameOverInfo info;
    // Stops at the 7: the set holds only the cards before it.
    EXPECT_TRUE(rules::hasMoveableCard(std::vector<int>{6, 3, 7, 1}, info));
    EXPECT_TRUE(info.hasNumber(6));
    EXPECT_TRUE(info.hasNumber(3));
    EXPECT_FALSE(info.hasNumber(7));
    EXPECT_FALSE(info.hasNumber(1));

    // Two numbers from 1 to 6 reach at most 12, so the scan runs to the end and stores them all;
    // the second 1 changes nothing.
    const std::vector<int> noPairs{1, 2, 3, 4, 5, 6, 1};
    EXPECT_FALSE(rules::hasMoveableCard(noPairs, info));
    for (int n : noPairs) EXPECT_TRUE(info.hasNumber(n)) << n;
    for (int n : {0, 7, 8, 13}) EXPECT_FALSE(info.hasNumber(n)) << n;

    // A King ends the scan with true wherever it stands: alone, last or first.
    for (const auto& withKing : {std::vector<int>{13}, std::vector<int>{1, 2, 13}, std::vector<int>{13, 1}}) {
        EXPECT_TRUE(rules::hasMoveableCard(withKing, info));
    }

    // A stale set from an earlier test does not leak into the next.
    EXPECT_FALSE(rules::hasMoveableCard(std::vector<int>{}, info));
    EXPECT_FALSE(info.hasNumber(1));
}

TEST(Rules, DeadEndDecision) {
    using rules::StockEntry;
    struct Case {
        const char* name;
        std::vector<int> tableau;
        // Each entry is a number and a flag; with the flag false the card has been played and no
        // longer counts.
        std::vector<StockEntry> stock;
        bool deadEnd;
    };
    // With 1 and 4 uncovered, only a 12, a 9 or a King left in the stock keeps the game going. A 6
    // and a 7 that are both in the stock do not count as a move here.
    const Case cases[] = {
        {"tableau pair", {6, 3, 7}, {}, false},
        {"tableau King", {1, 13}, {}, false},
        {"4 and a 9 in the stock", {1, 4}, {{2, true}, {9, true}}, false},
        {"King in the waste", {1, 4}, {{13, true}}, false},
        {"the 9 was already played", {1, 4}, {{9, false}, {13, false}}, true},
        {"a 6 and a 7 both in the stock", {1, 4}, {{6, true}, {7, true}}, true},
        {"empty stock", {1, 4}, {}, true},
        {"nothing uncovered, stock without Kings", {}, {{6, true}}, true},
    };
    for (const Case& c : cases) {
        CheckGameOverInfo info;
        // In the last case the stock holds a 6 and nothing is uncovered; a 7 left in the set would
        // pair with it and wrongly deny the dead end.
        info.setNumber(7);  // stale content must not matter
        EXPECT_EQ(rules::isDeadEnd(c.tableau, c.stock, info), c.deadEnd) << c.name;
    }
}

TEST(Rules, HintFindsAMoveExactlyWhenOneExists) {
    // Seeded random tables of up to seven uncovered cards and two optional waste cards: the hint
    // answers something exactly when the open cards hold a King or a pair, what it answers holds one,
    // and it never names a card twice. The tableau's half agrees on the tableau alone.
    std::mt19937 random(20240611);
    // A coin of 0 leaves a waste card out, so each is missing in about a third of the rounds,
    // independently of the other.
    std::uniform_int_distribution<int> number(1, 13), size(0, 7), coin(0, 2);
    for (int round = 0; round < 5000; ++round) {
        std::vector<int> tableau(size(random));
        for (int& n : tableau) n = number(random);
        const std::optional<int> top = coin(random) ? std::optional<int>(number(random)) : std::nullopt;
        const std::optional<int> under = coin(random) ? std::optional<int>(number(random)) : std::nullopt;

        // The reference answer: a King or any two cards adding up to 13, found by trying every
        // pair without regard to order or priority.
        auto hasMove = [](const std::vector<int>& open) {
            for (std::size_t i = 0; i < open.size(); ++i) {
                if (open[i] == 13) return true;
                for (std::size_t j = i + 1; j < open.size(); ++j) {
                    if (open[i] + open[j] == 13) return true;
                }
            }
            return false;
        };
        std::vector<int> open = tableau;
        if (top) open.push_back(*top);
        if (under) open.push_back(*under);

        const std::vector<HintCard> hint = rules::findHint(tableau, top, under);
        std::vector<int> shown;
        for (const HintCard& c : hint) {
            // Turns the hint back into numbers; at() throws if a hint names a tableau index that
            // does not exist.
            shown.push_back(c.source == HintCard::TABLEAU ? tableau.at(c.index)
                            : c.source == HintCard::TOP   ? *top
                                                          : *under);
        }
        SCOPED_TRACE(::testing::PrintToString(open));
        EXPECT_EQ(!hint.empty(), hasMove(open));
        // An empty hint shows no cards and so no move, which satisfies this too; any other hint
        // must itself contain a King or a pair.
        EXPECT_EQ(hint.empty(), !hasMove(shown));
        for (std::size_t i = 0; i < hint.size(); ++i) {
            for (std::size_t j = i + 1; j < hint.size(); ++j) EXPECT_FALSE(hint[i] == hint[j]);
        }

        CheckGameOverInfo info;
        // The waste cards are left out on both sides: a 5 in the tableau with an 8 on top is a
        // hint but no move here.
        EXPECT_EQ(rules::hasMoveableCard(tableau, info), hasMove(tableau));
    }
}
