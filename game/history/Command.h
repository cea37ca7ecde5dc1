// One recorded move, kept as a VariantMap of eleven integers so that the undo history can be written
// into the saved game and read back unchanged.
#pragma once

#include <optional>

#include "cards/Card.h"
#include "felt/base/Variant.h"

// Keys of a command map.
extern const char* const typeKey;            // "Type": Command::Type, 0-2
extern const char* const fromXKey;           // "fromX"
extern const char* const fromYKey;           // "fromY"
extern const char* const fromCardTypeKey;    // "fCardType"
extern const char* const fromCardNumKey;     // "fCardNum"
extern const char* const fromCardStatusKey;  // "fCardStatus"
extern const char* const toXKey;             // "toX"
extern const char* const toYKey;             // "toY"
extern const char* const toCardTypeKey;      // "tCardType"
extern const char* const toCardNumKey;       // "tCardNum"
extern const char* const toCardStatusKey;    // "tCardStatus"

class Command {
public:
    enum Type : int { REMOVE_CARDS = 0, DRAW_CARD = 1, BACK_ALL_CARDS = 2 };

    // Position codes used in place of a tableau position (x = place in the row, y = row 0-6); a waste
    // card or a missing card carries its code in both coordinates.
    static constexpr int DECK_CARD_POS = -1;   // the top waste card
    static constexpr int NO_CARD_POS = -2;     // no second card (a King removed alone)
    static constexpr int DECK_CARD2_POS = -3;  // the waste card under the top one

    // REMOVE_CARDS: the moving card and its partner with their positions. A null card pointer records
    // the empty card (number -1), which isWellFormed refuses.
    Command(const int& fromX, const int& fromY, const int& toX, const int& toY, const Card* fromCard,
            const Card* toCard);
    // DRAW_CARD: all four positions -1, the drawn card as both cards.
    explicit Command(const Card* card);
    // BACK_ALL_CARDS: all four positions -1 when `recycled` (the top waste place held a card), else -3;
    // both cards are (type NONE, number 0, status NOT_OPENED).
    explicit Command(const bool& recycled);
    // A record read back from the history or a file, copied unchanged.
    explicit Command(const VariantMap& map);
    virtual ~Command() = default;

    // 0 -> REMOVE_CARDS, 1 -> DRAW_CARD, anything else -> BACK_ALL_CARDS.
    static Command::Type convertType(const int& value);

    // Getters of a damaged record never fail. An entry that is missing or not an integer reads as:
    // "Type" REMOVE_CARDS, positions NO_CARD_POS, card fields those of the empty Card (number -1, type
    // NONE, status NOT_OPENED). Taking back such a record puts no card anywhere, but callers should
    // skip records that are not isWellFormed() rather than rely on that.
    Command::Type getType() const;
    int getFromX() const;
    int getFromY() const;
    int getToX() const;
    int getToY() const;
    Card getFromCard() const;
    Card getToCard() const;

    const VariantMap& getValues() const { return values; }

    // The eleven entries of a record, as read by readFields.
    struct Fields {
        int type, fromX, fromY, fromCardType, fromCardNum, fromCardStatus;
        int toX, toY, toCardType, toCardNum, toCardStatus;
    };
    // The eleven entries read in one walk over the map (a saved game checks 5,000 records, and eleven
    // lookups each cost more than the walk); nothing when one is missing or not an integer. Other
    // entries are ignored.
    static std::optional<Fields> readFields(const VariantMap& map);

    // True when the map is a record the game itself could have written: all eleven entries present as
    // integers; type 0-2; REMOVE_CARDS with real cards (number 1-13, suit 0-3, status 0-3), the first
    // at a tableau position (0 <= x <= y <= 6) or a waste code (-1/-1, -3/-3), the second at another of
    // those or at -2/-2 for a King removed alone (then both cards are that King), a pair adding up to
    // 13; DRAW_CARD with all positions -1 and one real card twice; BACK_ALL_CARDS with all positions -1
    // or all -3 and both cards (4, 0, 1).
    static bool isWellFormed(const VariantMap& map);
    static bool isWellFormed(const Fields& fields);
    bool isWellFormed() const { return isWellFormed(values); }

private:
    int intValue(const char* key, int fallback) const;

    VariantMap values;
};
