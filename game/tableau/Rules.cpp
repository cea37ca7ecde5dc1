/*
 * Finds moves over plain card numbers, for the hint and for the dead-end test. findHint searches
 * by falling preference and returns at the first rule that yields cards. isDeadEnd first lets
 * hasMoveableCard fill the caller's info with the tableau's numbers, then has hasMoveable match
 * the stock against them.
 */
#include "tableau/Rules.h"

namespace rules {

bool completes13(int a, int b) {
    return a + b == 13;
}

namespace {

// Appends every tableau card of number c, in list order, except the one at `skip`.
void addNumber(std::vector<HintCard>& out, std::span<const int> tableau, int c, int skip) {
    for (int j = 0; j < static_cast<int>(tableau.size()); ++j) {
        if (j != skip && tableau[j] == c) out.push_back(HintCard::tableau(j));
    }
}

}  // namespace

std::vector<HintCard> findHint(std::span<const int> tableau, std::optional<int> top,
                               std::optional<int> under) {
    std::vector<HintCard> out;
    const int count = static_cast<int>(tableau.size());

    if (under && isKing(*under)) return {HintCard::under()};
    if (top && isKing(*top)) return {HintCard::top()};
    for (int i = 0; i < count; ++i) {
        if (isKing(tableau[i])) return {HintCard::tableau(i)};
    }

    std::optional<int> remembered;  // first tableau card that pairs with a waste card
    for (int i = 0; i < count; ++i) {
        const int c = tableau[i];
        for (int j = i + 1; j < count; ++j) {
            if (completes13(c, tableau[j])) out.push_back(HintCard::tableau(j));
        }
        // Until here out holds only partners of card i. For 5, 8, 5, 8 it is 1, 3, then 0, 1, 3,
        // and addNumber makes it 0, 1, 3, 2. No index repeats, since 13 is odd and a number never
        // pairs with itself.
        if (!out.empty()) {
            out.insert(out.begin(), HintCard::tableau(i));
            addNumber(out, tableau, c, i);
            if (under && (*under == c || completes13(*under, c))) out.push_back(HintCard::under());
            if (top && (*top == c || completes13(*top, c))) out.push_back(HintCard::top());
            return out;
        }
        // Only noted, because a tableau pair found later in the loop still wins.
        if (!remembered && ((under && completes13(*under, c)) || (top && completes13(*top, c))))
            remembered = i;
    }

    if (remembered) {
        const int c = tableau[*remembered];
        // No index equals -1, so the remembered card itself is included.
        addNumber(out, tableau, c, -1);
        if (under && completes13(*under, c)) out.push_back(HintCard::under());
        if (top && completes13(*top, c)) out.push_back(HintCard::top());
        return out;
    }

    if (top && under && completes13(*top, *under)) return {HintCard::under(), HintCard::top()};
    return out;
}

bool hasMoveableCard(std::span<const int> tableau, CheckGameOverInfo& info) {
    info.clear();
    for (int n : tableau) {
        if (info.isMoveable(n)) return true;
        info.setNumber(n);
    }
    return false;
}

bool hasMoveable(std::span<const StockEntry> stock, const CheckGameOverInfo& info) {
    for (const StockEntry& entry : stock) {
        if (entry.valid && info.isMoveable(entry.number)) return true;
    }
    return false;
}

bool isDeadEnd(std::span<const int> tableau, std::span<const StockEntry> stock, CheckGameOverInfo& info) {
    // The order matters: the stock is tested only after a false first half, when info is complete.
    return !hasMoveableCard(tableau, info) && !hasMoveable(stock, info);
}

}  // namespace rules
