// The value of one playing card: number, suit and face state. Copied freely by value.
#pragma once

#include "felt/base/Variant.h"

using felt::Variant;
using felt::VariantList;
using felt::VariantMap;

// Keys of a card map ("num", "type", "status") in saved records.
extern const char* const NUMBER_KEY;
extern const char* const TYPE_KEY;
extern const char* const STATUS_KEY;

class Card {
public:
    enum Type : int { CLUBS = 0, DIAMONDS = 1, HEARTS = 2, SPADES = 3, NONE = 4 };
    enum Status : int { CLOSING = 0, NOT_OPENED = 1, OPENING = 2, OPENED = 3 };

    Card() = default;
    Card(int number, Card::Type type) : number(number), type(type) {}
    // Reads "num", "type" and "status"; all three must be present (the saved-game reader checks).
    explicit Card(const VariantMap& map);
    virtual ~Card() = default;
    Card(const Card&) = default;
    Card& operator=(const Card&) = default;

    // Empties `map`, then stores exactly the three card entries.
    void getValueMap(VariantMap& map) const;

    // Same physical card: number and suit match; the status is not part of the identity.
    bool isSame(const Card& other) const { return number == other.number && type == other.type; }

    int number = -1;
    Card::Type type = NONE;
    int status = NOT_OPENED;
};
