// One row of the pyramid: its places, left to right, each holding the card sprite that lies there
// while the card is on the table. Held by value in Pyramid::rows.
//
// Ownership: the sprites belong to the table layer; a place only points at its sprite, and loses
// the pointer as soon as the card leaves the table.
#pragma once

#include <optional>
#include <vector>

#include "cards/Card.h"
#include "felt/base/Ref.h"
#include "felt/base/Variant.h"

class CardSprite;

// Key of a place's map in the saved game: true while the card is on the table.
extern const char* const VALID_KEY;  // "valid"

class ClomunCards {
public:
    // One place of the row.
    class Data : public felt::Ref {
    public:
        Data(CardSprite* sprite, bool valid) : sprite(sprite), valid(valid) {}
        ~Data() override { sprite = nullptr; }

        CardSprite* sprite = nullptr;  // not owned; null once the card has left the table
        bool valid = false;            // the card is on the table
    };

    // An empty row of `cardCount` places (the row y has y + 1).
    explicit ClomunCards(const int& cardCount);
    virtual ~ClomunCards() = default;
    ClomunCards(const ClomunCards&) = default;
    ClomunCards& operator=(const ClomunCards&) = default;

    // Appends a place holding `sprite`, on the table.
    void initAdd(CardSprite* sprite);
    // The place at `index` loses its sprite and is on the table exactly when not `invalid`.
    // Indices outside the row are ignored.
    void setCardInValid(int index, const bool& invalid);
    // The place at `index` holds `sprite` again and is on the table.
    void undo(CardSprite* sprite, int index);

    // CardSprite::setScale / changeFaceType on every sprite of the row.
    void setCardScale() const;
    void changeCardFaceType() const;

    // The row as a list of place maps under `key`: a card map plus "valid" = true for a card on the
    // table, {"valid": false} for a place whose card has gone.
    void save(VariantMap& map, const char* key) const;
    // Rebuilds the places (with new sprites, not yet added to any layer) from the list under `key`.
    // False, with the row left empty, when the list is missing, does not hold exactly cardCount
    // place maps, or holds a card map that is not a real card.
    bool restore(const VariantMap& map, const char* key);

    // The card of a saved card map when it is a real card: "num" 1-13, "type" 0-3, "status" 0-3, all
    // integers; nothing otherwise.
    static std::optional<Card> readCard(const VariantMap& map);

    int getCardCount() const { return cardCount; }
    // Places added so far (cardCount once the row is complete).
    int size() const { return static_cast<int>(cards.size()); }
    // The sprite at `index`, or null (card gone, or no such place).
    CardSprite* getSprite(int index) const;
    // The card at `index` is on the table (false for no such place).
    bool isValid(int index) const;

private:
    int cardCount = 0;
    std::vector<felt::RefPtr<Data>> cards;
};
