// A game position as plain data, and the game's own rules over it: the 28 tableau places with the
// cards that have left, the stock's list with its valid entries, the cursor and the two shown waste
// cards. `apply` plays one Step exactly as the scene and Deck do it (a shown card taken from under the
// top turns up the next older waste card; after a move that used the top waste card the next stock
// card is drawn by itself when the stock has one; a draw from an empty stock turns the waste back).
//
// Tableau place k is (x, y) with k = y (y + 1) / 2 + x: the apex is 0, the bottom row 21 ... 27.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "cards/Card.h"
#include "solver/Step.h"

class Deck;
class Pyramid;

namespace solver {

constexpr int PLACES = 28;
constexpr int ROWS = 7;
constexpr std::uint32_t ALL_PLACES = (1u << PLACES) - 1;
constexpr int MAX_STOCK = 32;  // the valid bits are one 32-bit word; a deal has 24

constexpr int placeIndex(int x, int y) {
    return y * (y + 1) / 2 + x;
}
constexpr int placeRow(int k) {
    int y = 0;
    while (placeIndex(0, y + 1) <= k) ++y;
    return y;
}
constexpr int placeX(int k) {
    return k - placeIndex(0, placeRow(k));
}
// The two places covering k (none for the bottom row).
constexpr std::uint32_t coverersOf(int k) {
    const int y = placeRow(k), x = placeX(k);
    return y + 1 < ROWS ? (3u << placeIndex(x, y + 1)) : 0u;
}

struct Position {
    std::array<Card, PLACES> pyramid{};  // the dealt card of every place (kept after it has left)
    std::uint32_t removed = 0;           // bit k: the card of place k has left the table
    std::vector<Card> stock;             // the stock's list in deal order
    std::uint32_t valid = 0;             // bit i: stock entry i is still in the stock or the waste
    int cursor = 0;                      // the next entry a draw examines
    int top = -1;                        // entry shown as the top waste card, or -1
    int under = -1;                      // entry shown under it, or -1

    // The position right after dealing `deal` (52 cards: the pyramid apex first, row by row, then the
    // stock in order), as the retry constructor of the scene deals it. Nothing for another size.
    static std::optional<Position> fromDeal(const std::vector<Card>& deal);
    // The position of a table at rest, read from its tableau, its stock and its deal order. Nothing
    // when the tableau or the stock does not have the expected shape.
    static std::optional<Position> fromTable(const Pyramid& pyramid, const Deck& deck, const std::vector<Card>& dealt);

    bool isRemoved(int k) const { return (removed >> k) & 1u; }
    // On the table with both covering cards gone.
    bool isUncovered(int k) const { return !isRemoved(k) && (coverersOf(k) & removed) == coverersOf(k); }
    bool isCleared() const { return isRemoved(0); }
    // Entries in play (the scene's draw button is enabled while this is above 0).
    int cardCount() const;
    // Some valid entry at or after the cursor.
    bool hasNext() const;

    // The card an open spot shows, or nothing when the spot is not open (covered, gone, empty).
    std::optional<Card> openCard(const Spot& spot) const;
    // Plays `step` when it is legal (false and no change otherwise); `cleared` tells whether it
    // took the apex.
    bool apply(const Step& step, bool* cleared = nullptr);
    // Every legal step here, draws included.
    std::vector<Step> legalSteps() const;

    // The draw button: the next valid stock entry becomes the top waste card (the old top goes under
    // it), or the waste is turned back. Answers the drawn entry, -1 for a recycle.
    int draw();

    bool operator==(const Position& other) const;

private:
    // Takes a shown card out of play as Deck::removeCard does.
    void takeTop();
    void takeUnder();
    void take(const Spot& spot);
};

}  // namespace solver
