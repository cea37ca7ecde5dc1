#include "scene/SavedGame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "history/Command.h"
#include "history/History.h"
#include "stock/Deck.h"
#include "tableau/ClomunCards.h"
#include "tableau/Pyramid.h"

namespace {

using Type = Variant::Type;
using CardId = std::pair<int, int>;  // (number, suit)

constexpr int kRows = 7;
constexpr int kStockSize = 24;

class Checker {
public:
    explicit Checker(std::string* reason) : reason_(reason) {}

    bool fail(const std::string& why) {
        if (reason_ && reason_->empty()) *reason_ = why;
        return false;
    }

    const Variant* find(const VariantMap& map, const char* key, Type type) {
        auto it = map.find(key);
        if (it == map.end() || it->second.getType() != type) return nullptr;
        return &it->second;
    }

    // A card map: "num" 1-13, "type" 0-3, "status" 0-3, all integers.
    std::optional<Card> card(const VariantMap& map) {
        const Variant* n = find(map, NUMBER_KEY, Type::INTEGER);
        const Variant* t = find(map, TYPE_KEY, Type::INTEGER);
        const Variant* s = find(map, STATUS_KEY, Type::INTEGER);
        if (!n || !t || !s) return std::nullopt;
        if (n->asInt() < 1 || n->asInt() > 13 || t->asInt() < 0 || t->asInt() > 3 || s->asInt() < 0 ||
            s->asInt() > 3)
            return std::nullopt;
        Card result(n->asInt(), static_cast<Card::Type>(t->asInt()));
        result.status = s->asInt();
        return result;
    }

private:
    std::string* reason_;
};

CardId idOf(const Card& card) {
    return {card.number, static_cast<int>(card.type)};
}

// The stock as Undo sees it: which of the 24 entries are in play, the cursor, the counter and the
// entries shown at the two waste places (-1: none). The undo operations change these exactly as the
// stock's own (Deck::undoDrawCard, undoAllCards and the two undo overloads) change its list, cursor,
// counter and shown cards.
struct StockState {
    bool inPlay[kStockSize] = {};
    int cursor = 0;
    int remain = 0;
    int top = -1;     // the top waste card
    int second = -1;  // the waste card under it

    // The newest entry in play below `index` and other than `except`, or -1.
    int newestBelow(int index, int except = -1) const {
        for (int i = std::min(index, kStockSize) - 1; i >= 0; --i)
            if (inPlay[i] && i != except) return i;
        return -1;
    }
    int inPlayFrom(int index) const {
        int count = 0;
        for (int i = std::max(index, 0); i < kStockSize; ++i) count += inPlay[i] ? 1 : 0;
        return count;
    }

    // What every state of play keeps, or null. The counter is the cards in play from the cursor on.
    // The top place, when it holds a card, holds the newest waste card in play, and the second place
    // the newest one below that (below the cursor when the top place is empty); it is empty only
    // when there is none. The top place is empty while waste cards are in play only once the stock
    // is exhausted: the play of the top card draws the next one. Nothing ties the cursor to the
    // shown cards beyond that: played entries between the newest waste card and the next stock card
    // are skipped by the next draw, and the cursor lies anywhere among them (Undo of a draw puts it
    // back on the drawn card's entry, Undo of a recycle after the last entry).
    const char* fault() const {
        if (remain != inPlayFrom(cursor)) return "the stock's counter is not its cards in play";
        const int newest = newestBelow(cursor);
        if (top >= 0 ? top != newest || second != newestBelow(top) : second != newest)
            return "the shown waste cards are not the newest in play";
        if (top < 0 && newest >= 0 && inPlayFrom(cursor) > 0)
            return "the top waste place is empty while the stock and the waste hold cards";
        return nullptr;
    }

    // A draw taken back; `slot` is the drawn card's entry, in play.
    void undoDraw(int slot) {
        cursor = slot;
        ++remain;
        // The second card slides back to the top place; the card under it comes up at the second.
        if (second >= 0) {
            const int under = newestBelow(slot, second);
            top = second;
            second = under;
        } else {
            top = -1;
        }
    }
    // A recycle taken back: all the cards in play are waste again, the newest shown.
    void undoRecycle(bool topShown) {
        cursor = kStockSize;
        remain = 0;
        const int newest = newestBelow(kStockSize);
        const int under = newest >= 0 ? newestBelow(newest) : -1;
        top = topShown ? newest : -1;
        second = topShown ? under : newest;
    }
    // The play of one waste card taken back. The stock finds the card only at or below its cursor;
    // false when it is not found there or not out of play.
    bool undoPlay(int slot, bool wasTop) {
        const int start = std::min(cursor, kStockSize - 1);
        if (slot < 0 || slot > start || inPlay[slot]) return false;
        inPlay[slot] = true;
        if (wasTop) {
            // The card drawn by itself after the play goes back to the stock.
            cursor = slot + 1;
            remain = inPlayFrom(cursor);
            top = slot;
        } else {
            second = slot;
        }
        return true;
    }
    // The play of both waste cards taken back, in the order in which the stock meets them walking
    // down from its cursor.
    bool undoPair(int topSlot, int secondSlot) {
        const int start = std::min(cursor, kStockSize - 1);
        for (int slot : {topSlot, secondSlot})
            if (slot < 0 || slot > start || inPlay[slot]) return false;
        for (int i = start; i >= 0; --i) {
            if (i == topSlot) {
                inPlay[i] = true;
                cursor = i + 1;
                remain = inPlayFrom(cursor);
                top = i;
            } else if (i == secondSlot) {
                inPlay[i] = true;
                second = i;
            }
        }
        return true;
    }
};

}  // namespace

bool SavedGame::isValid(const VariantMap& map, std::string* reason) {
    Checker check(reason);

    const Variant* time = map.count("time") ? &map.at("time") : nullptr;
    if (!time || (time->getType() != Type::FLOAT && time->getType() != Type::INTEGER))
        return check.fail("\"time\" is missing or not a number");
    if (!std::isfinite(time->asDouble()) || time->asDouble() < 0 || time->asDouble() > 1e9)
        return check.fail("\"time\" is out of range");
    if (!check.find(map, "b_retry", Type::BOOLEAN)) return check.fail("\"b_retry\" is missing");

    // The deal: 52 distinct cards.
    const Variant* backup = check.find(map, "backup", Type::LIST);
    if (!backup || backup->asValueVector().size() != 52)
        return check.fail("\"backup\" does not hold 52 cards");
    std::set<CardId> distinct;
    std::vector<CardId> deal;  // pyramid places row by row (apex first), then the stock in order
    for (const Variant& entry : backup->asValueVector()) {
        if (entry.getType() != Type::MAP) return check.fail("a \"backup\" entry is not a card");
        std::optional<Card> card = check.card(entry.asValueMap());
        if (!card || !distinct.insert(idOf(*card)).second)
            return check.fail("\"backup\" has a bad or repeated card");
        deal.push_back(idOf(*card));
    }
    auto dealIndex = [](int x, int y) { return y * (y + 1) / 2 + x; };

    // The pyramid.
    const Variant* pyramid = check.find(map, "p", Type::MAP);
    if (!pyramid) return check.fail("\"p\" is missing");
    const VariantMap& p = pyramid->asValueMap();
    const Variant* rowCount = check.find(p, COLS_NUM_KEY, Type::INTEGER);
    if (!rowCount || rowCount->asInt() != kRows) return check.fail("the pyramid does not have 7 rows");
    bool present[kRows][kRows] = {};
    for (int y = 0; y < kRows; ++y) {
        char key[8];
        std::snprintf(key, sizeof key, "c_%d", y);
        const Variant* row = check.find(p, key, Type::LIST);
        if (!row || static_cast<int>(row->asValueVector().size()) != y + 1)
            return check.fail(std::string("row \"") + key + "\" is missing or of the wrong size");
        for (int x = 0; x <= y; ++x) {
            const Variant& slot = row->asValueVector()[x];
            if (slot.getType() != Type::MAP) return check.fail("a pyramid place is not a map");
            const Variant* valid = check.find(slot.asValueMap(), VALID_KEY, Type::BOOLEAN);
            if (!valid) return check.fail("a pyramid place has no \"valid\"");
            if (!valid->asBool()) continue;
            std::optional<Card> card = check.card(slot.asValueMap());
            if (!card || idOf(*card) != deal[dealIndex(x, y)])
                return check.fail("a pyramid card is bad or not the one dealt to its place");
            present[y][x] = true;
        }
    }
    // A card leaves the table only once uncovered: no place empties while a card still lies on it.
    for (int y = 0; y + 1 < kRows; ++y)
        for (int x = 0; x <= y; ++x)
            if (!present[y][x] && (present[y + 1][x] || present[y + 1][x + 1]))
                return check.fail("a pyramid place is empty under a card");
    const Variant* active = check.find(p, ACTIVE_KEY, Type::LIST);
    if (!active) return check.fail("\"active\" is missing");
    std::set<std::pair<int, int>> uncovered;
    for (const Variant& entry : active->asValueVector()) {
        if (entry.getType() != Type::MAP) return check.fail("an \"active\" entry is not a map");
        const Variant* x = check.find(entry.asValueMap(), X_KEY, Type::INTEGER);
        const Variant* y = check.find(entry.asValueMap(), Y_KEY, Type::INTEGER);
        if (!x || !y) return check.fail("an \"active\" entry has no position");
        const int cx = x->asInt(), cy = y->asInt();
        if (cy < 0 || cy >= kRows || cx < 0 || cx > cy || !present[cy][cx])
            return check.fail("an \"active\" entry names no card on the table");
        const bool covered = cy + 1 < kRows && (present[cy + 1][cx] || present[cy + 1][cx + 1]);
        if (covered || !uncovered.insert({cx, cy}).second)
            return check.fail("an \"active\" entry is covered or repeated");
    }
    // Every uncovered card on the table is playable, and no other.
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x <= y; ++x) {
            const bool free =
                present[y][x] && !(y + 1 < kRows && (present[y + 1][x] || present[y + 1][x + 1]));
            if (free && !uncovered.count({x, y}))
                return check.fail("an uncovered card is missing from \"active\"");
        }

    // The stock and waste.
    const Variant* stock = check.find(map, "d", Type::MAP);
    if (!stock) return check.fail("\"d\" is missing");
    const VariantMap& d = stock->asValueMap();
    const Variant* entries = check.find(d, STACK_KEY, Type::LIST);
    if (!entries || entries->asValueVector().size() != kStockSize)
        return check.fail("the stock does not hold 24 entries");
    std::set<CardId> stockValid;
    bool stockInPlay[kStockSize] = {};
    int stockIndex = 0;
    for (const Variant& entry : entries->asValueVector()) {
        if (entry.getType() != Type::MAP) return check.fail("a stock entry is not a map");
        const Variant* cardMap = check.find(entry.asValueMap(), CARD_KEY, Type::MAP);
        const Variant* valid = check.find(entry.asValueMap(), STACK_VALID_KEY, Type::BOOLEAN);
        if (!cardMap || !valid) return check.fail("a stock entry lacks its card or \"valid\"");
        std::optional<Card> card = check.card(cardMap->asValueMap());
        if (!card || idOf(*card) != deal[28 + stockIndex])
            return check.fail("a stock card is bad or not the one dealt to its place");
        if (valid->asBool()) stockValid.insert(idOf(*card));
        stockInPlay[stockIndex++] = valid->asBool();
    }
    const Variant* index = check.find(d, STACK_INDEX_KEY, Type::INTEGER);
    const Variant* remain = check.find(d, STACK_REMAIN_KEY, Type::INTEGER);
    if (!index || !remain || index->asInt() < 0 || index->asInt() > kStockSize || remain->asInt() < 0 ||
        remain->asInt() > kStockSize)
        return check.fail("the stock's cursor or counter is missing or out of range");
    std::optional<CardId> shown[2];
    const char* shownKeys[2] = {CARD1_KEY, CARD2_KEY};
    for (int i = 0; i < 2; ++i) {
        auto it = d.find(shownKeys[i]);
        if (it == d.end()) continue;
        std::optional<Card> card;
        if (it->second.getType() == Type::MAP) card = check.card(it->second.asValueMap());
        if (!card || !stockValid.count(idOf(*card)))
            return check.fail(std::string("\"") + shownKeys[i] + "\" is not a card in play of the stock");
        shown[i] = idOf(*card);
    }
    if (shown[0] && shown[1] && *shown[0] == *shown[1]) return check.fail("both waste places show one card");
    auto stockSlot = [&](const CardId& id) {
        for (int i = 0; i < kStockSize; ++i)
            if (deal[28 + i] == id) return i;
        return -1;
    };
    // The stock as play leaves it (StockState::fault).
    StockState deck;
    std::copy(stockInPlay, stockInPlay + kStockSize, deck.inPlay);
    deck.cursor = index->asInt();
    deck.remain = remain->asInt();
    deck.top = shown[0] ? stockSlot(*shown[0]) : -1;
    deck.second = shown[1] ? stockSlot(*shown[1]) : -1;
    if (const char* fault = deck.fault()) return check.fail(fault);

    // The end of the game, or the moves.
    auto cleared = map.find("cleared");
    if (cleared != map.end() && cleared->second.getType() != Type::BOOLEAN)
        return check.fail("\"cleared\" is not a boolean");
    if (cleared != map.end() && cleared->second.asBool()) {
        const Variant* rank = check.find(map, "c_index", Type::INTEGER);
        if (!rank || rank->asInt() < -1 || rank->asInt() > 4)
            return check.fail("\"c_index\" is missing or out of range");
        return true;
    }
    const Variant* moves = check.find(map, "h", Type::LIST);
    if (!moves) return check.fail("\"h\" is missing");
    std::vector<Command::Fields> records;
    if (!History::isWellFormed(moves->asValueVector(), &records))
        return check.fail("the move history is damaged");

    // Taking every move back, newest first, as Undo does, must put each card back where it had been
    // taken from (a tableau card onto its own empty place, a waste card into play again) and leave the
    // stock as play leaves it after every step. (With more moves than the history keeps, the oldest
    // are gone, so the end state is not checked.)
    auto putBackOnTable = [&](int x, int y, const CardId& card) {
        if (y < 0 || y >= kRows || x < 0 || x > y || present[y][x] || deal[dealIndex(x, y)] != card)
            return false;
        present[y][x] = true;
        return true;
    };
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        const Command::Fields& record = *it;
        const CardId from{record.fromCardNum, record.fromCardType};
        const CardId to{record.toCardNum, record.toCardType};
        switch (Command::convertType(record.type)) {
            case Command::DRAW_CARD: {
                // The draw left its card as the top waste card, which goes back to the stock.
                const int slot = stockSlot(from);
                if (slot < 0 || !deck.inPlay[slot])
                    return check.fail("a recorded draw names no stock card in play");
                if (deck.top != slot) return check.fail("a recorded draw is not the top waste card");
                deck.undoDraw(slot);
                break;
            }
            case Command::BACK_ALL_CARDS:
                // Right after a recycle every card in play is in the stock.
                if (deck.newestBelow(deck.cursor) >= 0)
                    return check.fail("a recorded recycle has waste cards in play after it");
                deck.undoRecycle(record.fromX == Command::DECK_CARD_POS);
                break;
            case Command::REMOVE_CARDS: {
                // In the order in which Undo puts the cards back: both waste cards at once, or the
                // first card, then the second.
                const bool pair =
                    (record.fromX == Command::DECK_CARD_POS && record.toX == Command::DECK_CARD2_POS) ||
                    (record.fromX == Command::DECK_CARD2_POS && record.toX == Command::DECK_CARD_POS);
                if (pair) {
                    const bool fromTop = record.fromX == Command::DECK_CARD_POS;
                    if (!deck.undoPair(stockSlot(fromTop ? from : to), stockSlot(fromTop ? to : from)))
                        return check.fail("a recorded waste card cannot go back below the stock's cursor");
                    break;
                }
                struct Part {
                    int x, y;
                    CardId card;
                };
                const Part parts[2] = {{record.fromX, record.fromY, from}, {record.toX, record.toY, to}};
                for (int k = 0; k < 2; ++k) {
                    const Part& part = parts[k];
                    if (k == 1 && part.x == Command::NO_CARD_POS) continue;  // a King taken alone
                    if (part.x == Command::DECK_CARD_POS || part.x == Command::DECK_CARD2_POS) {
                        if (!deck.undoPlay(stockSlot(part.card), part.x == Command::DECK_CARD_POS))
                            return check.fail(
                                "a recorded waste card cannot go back below the stock's cursor");
                    } else if (!putBackOnTable(part.x, part.y, part.card)) {
                        return check.fail("a recorded move does not fit the table");
                    }
                }
                break;
            }
        }
        if (const char* fault = deck.fault())
            return check.fail(std::string("taking the moves back: ") + fault);
    }
    return true;
}
