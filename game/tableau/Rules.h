// The pairing rules of the game as pure functions over card numbers (1-13), so that the tableau, the
// stock and a solver share them and they are tested without sprites. Suits play no part.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "tableau/CheckGameOverInfo.h"

namespace rules {

constexpr int KING = 13;

// Two cards pair when their numbers add up to 13; a King is played alone.
bool completes13(int a, int b);
inline bool isKing(int n) {
    return n == KING;
}

// One card the hint highlights: an uncovered tableau card (by its index in the list it was given),
// the top waste card or the waste card under it.
struct HintCard {
    enum Source { TABLEAU, TOP, UNDER };
    Source source = TABLEAU;
    int index = -1;  // index into the tableau list for TABLEAU, -1 otherwise

    static HintCard tableau(int i) { return {TABLEAU, i}; }
    static HintCard top() { return {TOP, -1}; }
    static HintCard under() { return {UNDER, -1}; }
    bool operator==(const HintCard&) const = default;
};

// The hint's search: `tableau` holds the numbers of the uncovered tableau cards in list order, `top`
// and `under` those of the two shown waste cards when present. Answers the cards to highlight, in
// order, or nothing when no move exists. The order of preference:
//   1. one King: the card under the top, else the top card, else the first tableau King;
//   2. the first tableau card (list order) with a later tableau partner: it, all its later partners,
//      every other tableau card of its number, then `under` and `top` when they carry either number;
//   3. else the first tableau card that pairs with `under` or `top`: every tableau card of its number,
//      then `under` and `top` when they pair with it;
//   4. else the two waste cards when they pair: [under, top].
std::vector<HintCard> findHint(std::span<const int> tableau, std::optional<int> top,
                               std::optional<int> under);

// The tableau's half of the dead-end test over the uncovered numbers in list order: true as soon as a
// card is a King or pairs with an earlier one. When false, `info` holds exactly the numbers given.
bool hasMoveableCard(std::span<const int> tableau, CheckGameOverInfo& info);

// One entry of the stock's list: its card number and whether it is still in the stock or the waste.
struct StockEntry {
    int number = 0;
    bool valid = false;
};

// The stock's half: true when a valid entry is a King or pairs with a number in `info` (filled by
// hasMoveableCard). Pairs made only of stock and waste cards do not count.
bool hasMoveable(std::span<const StockEntry> stock, const CheckGameOverInfo& info);

// The whole decision: no move left in the tableau, nor between the tableau and the stock.
bool isDeadEnd(std::span<const int> tableau, std::span<const StockEntry> stock, CheckGameOverInfo& info);

}  // namespace rules
