/*
 * Builds the records of the undo history and checks those read back. The constructors for the
 * three move types write all eleven entries through putPositions and putCard, so their records
 * share one shape. Reading goes two ways: the getters look up single entries and replace a bad one
 * with a fallback, while isWellFormed needs the full set from readFields and then tests it against
 * the rules of the move type. The map constructor copies without checking, so its caller has to
 * ask isWellFormed separately.
 */
#include "history/Command.h"

#include <string_view>

const char* const typeKey = "Type";
const char* const fromXKey = "fromX";
const char* const fromYKey = "fromY";
const char* const fromCardTypeKey = "fCardType";
const char* const fromCardNumKey = "fCardNum";
const char* const fromCardStatusKey = "fCardStatus";
const char* const toXKey = "toX";
const char* const toYKey = "toY";
const char* const toCardTypeKey = "tCardType";
const char* const toCardNumKey = "tCardNum";
const char* const toCardStatusKey = "tCardStatus";

namespace {

void putCard(VariantMap& values, const Card& card, bool from) {
    values[from ? fromCardTypeKey : toCardTypeKey] = static_cast<int>(card.type);
    values[from ? fromCardNumKey : toCardNumKey] = card.number;
    values[from ? fromCardStatusKey : toCardStatusKey] = card.status;
}

void putPositions(VariantMap& values, int fromX, int fromY, int toX, int toY) {
    values[fromXKey] = fromX;
    values[fromYKey] = fromY;
    values[toXKey] = toX;
    values[toYKey] = toY;
}

// Equality includes the status, unlike Card::isSame, so a record that names one card twice must
// agree on its face state too.
struct Triple {
    int type, number, status;
    bool operator==(const Triple&) const = default;
};

bool isRealCard(const Triple& c) {
    return c.number >= 1 && c.number <= 13 && c.type >= 0 && c.type <= 3 && c.status >= 0 && c.status <= 3;
}

// Row y has the places 0 to y: (6, 6) is the last place of the bottom row, while (3, 2) lies
// outside.
bool isTableauPos(int x, int y) {
    return y >= 0 && y <= 6 && x >= 0 && x <= y;
}

// A waste code counts only when both coordinates carry it: (-1, -1) passes, (-1, -3) does not.
bool isWastePos(int x, int y) {
    return x == y && (x == Command::DECK_CARD_POS || x == Command::DECK_CARD2_POS);
}

}  // namespace

Command::Command(const int& fromX, const int& fromY, const int& toX, const int& toY, const Card* fromCard,
                 const Card* toCard) {
    values[typeKey] = static_cast<int>(REMOVE_CARDS);
    putPositions(values, fromX, fromY, toX, toY);
    putCard(values, fromCard ? *fromCard : Card(), true);
    putCard(values, toCard ? *toCard : Card(), false);
}

Command::Command(const Card* card) {
    values[typeKey] = static_cast<int>(DRAW_CARD);
    putPositions(values, DECK_CARD_POS, DECK_CARD_POS, DECK_CARD_POS, DECK_CARD_POS);
    const Card drawn = card ? *card : Card();
    putCard(values, drawn, true);
    putCard(values, drawn, false);
}

Command::Command(const bool& recycled) {
    values[typeKey] = static_cast<int>(BACK_ALL_CARDS);
    const int pos = recycled ? DECK_CARD_POS : DECK_CARD2_POS;
    putPositions(values, pos, pos, pos, pos);
    // Number 0 instead of the default -1, because isWellFormed accepts exactly this empty card for
    // BACK_ALL_CARDS.
    Card none(0, Card::NONE);  // status NOT_OPENED
    putCard(values, none, true);
    putCard(values, none, false);
}

Command::Command(const VariantMap& map) : values(map) {}

// An unknown number becomes BACK_ALL_CARDS here, but isWellFormed tests the raw number, so a
// record of type 7 is still refused.
Command::Type Command::convertType(const int& value) {
    switch (value) {
        case REMOVE_CARDS:
            return REMOVE_CARDS;
        case DRAW_CARD:
            return DRAW_CARD;
        default:
            return BACK_ALL_CARDS;
    }
}

int Command::intValue(const char* key, int fallback) const {
    auto it = values.find(key);
    // The type is tested before asInt, so an entry of another type gives the fallback instead of a
    // converted value.
    if (it == values.end() || it->second.getType() != Variant::Type::INTEGER) return fallback;
    return it->second.asInt();
}

Command::Type Command::getType() const {
    return convertType(intValue(typeKey, REMOVE_CARDS));
}
int Command::getFromX() const {
    return intValue(fromXKey, NO_CARD_POS);
}
int Command::getFromY() const {
    return intValue(fromYKey, NO_CARD_POS);
}
int Command::getToX() const {
    return intValue(toXKey, NO_CARD_POS);
}
int Command::getToY() const {
    return intValue(toYKey, NO_CARD_POS);
}

Card Command::getFromCard() const {
    const Card empty;
    Card card(intValue(fromCardNumKey, empty.number),
              static_cast<Card::Type>(intValue(fromCardTypeKey, empty.type)));
    card.status = intValue(fromCardStatusKey, empty.status);
    return card;
}

Card Command::getToCard() const {
    const Card empty;
    Card card(intValue(toCardNumKey, empty.number),
              static_cast<Card::Type>(intValue(toCardTypeKey, empty.type)));
    card.status = intValue(toCardStatusKey, empty.status);
    return card;
}

std::optional<Command::Fields> Command::readFields(const VariantMap& map) {
    // In the order of Fields.
    static const std::string_view keys[] = {typeKey,         fromXKey, fromYKey,        fromCardTypeKey,
                                            fromCardNumKey,  fromCardStatusKey,         toXKey,
                                            toYKey,          toCardTypeKey,  toCardNumKey, toCardStatusKey};
    constexpr int kCount = sizeof keys / sizeof keys[0];
    // Fields is filled by position, so keys and members must stay in step. This stops the build
    // when their counts differ, but not when only their order does.
    static_assert(sizeof(Fields) == kCount * sizeof(int));
    int values[kCount];
    unsigned found = 0;  // a bit per field
    for (const auto& [key, value] : map) {
        for (int i = 0; i < kCount; ++i) {
            if (key != keys[i]) continue;
            if (value.getType() != Variant::Type::INTEGER) return std::nullopt;
            values[i] = value.asInt();
            found |= 1u << i;
            break;
        }
    }
    // Eleven keys set bits 0 to 10, so a full set is 2047; without tCardStatus it is 1023 and the
    // record is refused. The test also keeps unset elements of values from being read below.
    if (found != (1u << kCount) - 1) return std::nullopt;
    return Fields{values[0], values[1], values[2], values[3], values[4],  values[5],
                  values[6], values[7], values[8], values[9], values[10]};
}

bool Command::isWellFormed(const VariantMap& map) {
    const std::optional<Fields> fields = readFields(map);
    return fields && isWellFormed(*fields);
}

bool Command::isWellFormed(const Fields& f) {
    const int type = f.type;
    const int fromX = f.fromX, fromY = f.fromY;
    const int toX = f.toX, toY = f.toY;
    const Triple from{f.fromCardType, f.fromCardNum, f.fromCardStatus};
    const Triple to{f.toCardType, f.toCardNum, f.toCardStatus};

    switch (type) {
        case REMOVE_CARDS: {
            if (!isRealCard(from) || !isRealCard(to)) return false;
            if (!isTableauPos(fromX, fromY) && !isWastePos(fromX, fromY)) return false;
            // Must come before the next test, which would refuse -2/-2 as a target. The King has
            // to appear as both cards with the same status.
            if (toX == NO_CARD_POS && toY == NO_CARD_POS) return from.number == 13 && to == from;
            if (!isTableauPos(toX, toY) && !isWastePos(toX, toY)) return false;
            // A card cannot be its own partner. The two waste places have different codes, so
            // their cards may still form a pair.
            if (fromX == toX && fromY == toY) return false;
            // Queen and ace pass with 12 + 1. A King cannot pass here, since real numbers start at
            // 1 and 13 + 1 is already 14.
            return from.number + to.number == 13;
        }
        case DRAW_CARD:
            return fromX == DECK_CARD_POS && fromY == DECK_CARD_POS && toX == DECK_CARD_POS &&
                   toY == DECK_CARD_POS && isRealCard(from) && to == from;
        case BACK_ALL_CARDS: {
            const Triple none{Card::NONE, 0, Card::NOT_OPENED};
            // Ties all four coordinates to fromX, so testing fromX alone below is enough and a mix
            // of -1 and -3 fails.
            const bool sameCode = fromX == fromY && fromX == toX && fromX == toY;
            return sameCode && (fromX == DECK_CARD_POS || fromX == DECK_CARD2_POS) && from == none &&
                   to == none;
        }
        default:
            return false;
    }
}
