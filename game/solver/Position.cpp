/*
 * Holds a table as indices and bit masks and plays moves on it. fromDeal and fromTable fill a
 * position; legalSteps lists the moves, and apply checks one through openCard, takes its cards and
 * draws again when the top waste card was used. Taking a stock card only clears its valid bit and
 * leaves the list alone, so cursor, top and under remain good indices, and turning the waste back
 * is just a rewind of the cursor.
 */
#include "solver/Position.h"

#include <bit>

#include "cards/CardSprite.h"
#include "stock/Deck.h"
#include "tableau/ClomunCards.h"
#include "tableau/Pyramid.h"
#include "tableau/Rules.h"

namespace solver {

namespace {

// The newest entry holding `card`, as Deck finds the entry of a shown sprite; -1 when none.
int entryOf(const std::vector<Card>& stock, const Card* card) {
    if (!card) return -1;
    for (int i = static_cast<int>(stock.size()) - 1; i >= 0; --i)
        if (stock[i].isSame(*card)) return i;
    return -1;
}

}  // namespace

std::optional<Position> Position::fromDeal(const std::vector<Card>& deal) {
    if (deal.size() != 52) return std::nullopt;
    Position position;
    for (int k = 0; k < PLACES; ++k) position.pyramid[k] = deal[k];
    position.stock.assign(deal.begin() + PLACES, deal.end());
    // The 24 cards after the pyramid give (1 << 24) - 1: bits 0 to 23 set, every entry in play.
    position.valid = (1u << position.stock.size()) - 1;
    return position;
}

std::optional<Position> Position::fromTable(const Pyramid& pyramid, const Deck& deck, const std::vector<Card>& dealt) {
    const auto& rows = pyramid.getRows();
    const auto& stack = deck.getStack();
    if (rows.size() != ROWS || stack.size() > MAX_STOCK) return std::nullopt;

    Position position;
    for (int y = 0; y < ROWS; ++y) {
        if (rows[y].size() != y + 1) return std::nullopt;
        for (int x = 0; x <= y; ++x) {
            const int k = placeIndex(x, y);
            if (rows[y].isValid(x)) {
                const CardSprite* sprite = rows[y].getSprite(x);
                if (!sprite) return std::nullopt;
                position.pyramid[k] = *sprite->getCard();
            } else {
                position.removed |= 1u << k;
                // Without a full deal order the place keeps a default Card, which openCard never
                // shows because the place is marked removed.
                if (dealt.size() == 52) position.pyramid[k] = dealt[k];
            }
        }
    }
    for (std::size_t i = 0; i < stack.size(); ++i) {
        position.stock.push_back(stack[i].card);
        if (stack[i].valid) position.valid |= 1u << i;
    }
    position.cursor = deck.getStackIndex();
    if (const CardSprite* sprite = deck.getCard1())
        position.top = entryOf(position.stock, sprite->getCard());
    if (const CardSprite* sprite = deck.getCard2())
        position.under = entryOf(position.stock, sprite->getCard());
    return position;
}

int Position::cardCount() const {
    return std::popcount(valid);
}

bool Position::hasNext() const {
    const int size = static_cast<int>(stock.size());
    // The size test comes first: with at most MAX_STOCK entries it keeps the shift below 32,
    // beyond which shifting the word is undefined.
    return cursor < size && (valid >> std::max(cursor, 0)) != 0;
}

std::optional<Card> Position::openCard(const Spot& spot) const {
    switch (spot.kind) {
        case Spot::TOP:
            if (top < 0) return std::nullopt;
            return stock[top];
        case Spot::UNDER:
            if (under < 0) return std::nullopt;
            return stock[under];
        case Spot::TABLEAU:
            break;
    }
    if (spot.y < 0 || spot.y >= ROWS || spot.x < 0 || spot.x > spot.y) return std::nullopt;
    const int k = placeIndex(spot.x, spot.y);
    if (!isUncovered(k)) return std::nullopt;
    return pyramid[k];
}

int Position::draw() {
    const int size = static_cast<int>(stock.size());
    // Entries already taken are stepped over: from cursor 3 with bits 3 and 4 clear, entry 5
    // becomes the top and the cursor ends at 6.
    while (cursor < size) {
        const int entry = cursor++;
        if (!((valid >> entry) & 1u)) continue;
        // The old top slides under the new card; with no old top the card under stays as it was.
        if (top >= 0) under = top;
        top = entry;
        return entry;
    }
    // Nothing valid lay ahead. The valid bits stay as they are, so the next draw starts again from
    // the oldest entry still in play.
    cursor = 0;
    top = under = -1;
    return -1;
}

// Leaves the top empty and the card under it in place; apply draws the replacement afterwards.
void Position::takeTop() {
    if (top >= 0) valid &= ~(1u << top);
    top = -1;
}

void Position::takeUnder() {
    if (under < 0) return;
    valid &= ~(1u << under);
    // Looks for the nearest older entry still in play: after taking 7 with 6 gone and 5 valid, 5
    // is shown. With none left the loop ends at -1, which is also the mark for no card.
    int older = under - 1;
    while (older >= 0 && !((valid >> older) & 1u)) --older;
    under = older;
}

void Position::take(const Spot& spot) {
    switch (spot.kind) {
        case Spot::TOP:
            takeTop();
            return;
        case Spot::UNDER:
            takeUnder();
            return;
        case Spot::TABLEAU:
            removed |= 1u << placeIndex(spot.x, spot.y);
            return;
    }
}

bool Position::apply(const Step& step, bool* cleared) {
    if (cleared) *cleared = false;
    switch (step.kind) {
        case Step::DRAW:
            // The count includes the waste, so a draw stays legal with the cursor at the end,
            // where it turns the waste back.
            if (cardCount() == 0) return false;
            draw();
            return true;
        case Step::KING: {
            const std::optional<Card> card = openCard(step.first);
            if (!card || !rules::isKing(card->number)) return false;
            take(step.first);
            break;
        }
        case Step::PAIR: {
            // Both cards must be open before either is taken, so a refused pair changes nothing,
            // and a card that only the other one's removal would uncover does not qualify.
            const std::optional<Card> a = openCard(step.first), b = openCard(step.second);
            if (!a || !b || step.first == step.second || !rules::completes13(a->number, b->number))
                return false;
            // Two waste cards go top first, as a tap on either of them takes them.
            if (step.second.kind == Spot::TOP) {
                take(step.second);
                take(step.first);
            } else {
                take(step.first);
                take(step.second);
            }
            break;
        }
    }
    // Read from the step, because takeTop has already set top to -1.
    const bool topUsed =
        step.first.kind == Spot::TOP || (step.kind == Step::PAIR && step.second.kind == Spot::TOP);
    if (cleared) *cleared = isCleared();
    // Without hasNext, draw would turn the waste back here instead of leaving the top empty.
    if (topUsed && hasNext()) draw();
    return true;
}

std::vector<Step> Position::legalSteps() const {
    std::vector<Spot> open;
    for (int k = 0; k < PLACES; ++k)
        if (isUncovered(k)) open.push_back(Spot::tableau(placeX(k), placeRow(k)));
    if (top >= 0) open.push_back(Spot::top());
    if (under >= 0) open.push_back(Spot::under());

    std::vector<Step> steps;
    for (std::size_t i = 0; i < open.size(); ++i) {
        // Only open spots were collected, so openCard has a card for each of them.
        const int a = openCard(open[i])->number;
        if (rules::isKing(a)) steps.push_back(Step::king(open[i]));
        // Starting after i lists each pair once.
        for (std::size_t j = i + 1; j < open.size(); ++j)
            if (rules::completes13(a, openCard(open[j])->number))
                steps.push_back(Step::pair(open[i], open[j]));
    }
    if (cardCount() > 0) steps.push_back(Step::draw());
    return steps;
}

bool Position::operator==(const Position& other) const {
    if (removed != other.removed || valid != other.valid || cursor != other.cursor || top != other.top ||
        under != other.under || stock.size() != other.stock.size())
        return false;
    for (int k = 0; k < PLACES; ++k)
        if (!isRemoved(k) && !pyramid[k].isSame(other.pyramid[k])) return false;
    // Taken stock entries are compared too, unlike removed tableau places, whose card may be
    // unknown.
    for (std::size_t i = 0; i < stock.size(); ++i)
        if (!stock[i].isSame(other.stock[i])) return false;
    return true;
}

}  // namespace solver
