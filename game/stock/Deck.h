// The 24 cards that are not dealt into the pyramid: one list in deal order with a cursor. Entries
// before the cursor are the waste, entries from it on the stock; a played card stays in the list
// marked invalid. The two most recent waste cards still in play are shown at `pos1` (the top waste
// card) and `pos2`, and both can be played. A draw from an empty stock turns the whole waste back.
//
// Ownership: the deck points at the two shown sprites; they are children of `layer`, which owns
// them. Every stock animation ends with one call of the callback. Game thread only.
#pragma once

#include <functional>
#include <vector>

#include "cards/Card.h"
#include "felt/base/Geometry.h"

namespace felt {
class Node;
}
class CardSprite;
class CheckGameOverInfo;

// Keys of the stock's saved record.
extern const char* const STACK_KEY;         // "stack": the entries, {"card": card map, "valid": bool}
extern const char* const CARD_KEY;          // "card"
extern const char* const STACK_VALID_KEY;   // "valid"
extern const char* const STACK_INDEX_KEY;   // "index": the cursor
extern const char* const STACK_REMAIN_KEY;  // "remain": cards in the stock
extern const char* const CARD1_KEY;         // "card1": the top waste card, when shown
extern const char* const CARD2_KEY;         // "card2": the card under it, when shown

class Deck {
public:
    // One entry of the list.
    struct _Info {
        Card card;
        bool valid = true;  // still in the stock or the waste; false once played
    };
    using Callback = std::function<void()>;

    Deck() = default;
    Deck(felt::Node* layer, const felt::Vec2& pos1, const felt::Vec2& pos2);
    virtual ~Deck() = default;
    Deck(const Deck&) = delete;
    Deck& operator=(const Deck&) = delete;

    void setCardFlip(bool flip) { cardFlip = flip; }
    void setCallback(Callback callback) { this->callback = std::move(callback); }
    // Re-applies the card sprites' static scale to the shown cards.
    void setCardScale();
    // Redraws the shown faces in the face style loaded now.
    void changeCardFaceType();

    // Appends a card to the stock (the deal).
    void add(const Card& card);

    // Draws the next stock card onto the waste, or turns the waste back into the stock when the stock
    // is exhausted (answering none; `recycled` tells whether the top waste place held a card then).
    Card* draw(const float& speed, bool& recycled);
    // Some valid entry lies at or after the cursor.
    bool hasNext() const;
    // The recycle animation of the sprites `draw` collected (newest first); empties the list.
    void backAllCardsAnimation(const float& speed, std::vector<CardSprite*>& sprites);

    CardSprite* getCard1() const { return card1; }
    CardSprite* getCard2() const { return card2; }
    // The shown card containing `point` (layer coordinates), card1 first.
    CardSprite* getTouchCard(const felt::Vec2& point) const;
    // Takes a shown card out of play: -1 for card1 (card2 stays), -3 for card2 (the next older valid
    // waste card is shown in its place); any other sprite changes nothing and answers -3.
    int removeCard(CardSprite* sprite);
    // Marks the newest entry with `card`'s number and suit invalid; with `findPrevious`, answers the
    // card of the nearest valid entry below it.
    Card* invalidCard(const Card* card, const bool& findPrevious);
    // The stock's half of the dead-end test: a valid entry that is a King or completes 13 with a
    // number in `info`.
    bool hasMoveable(const CheckGameOverInfo& info) const;
    // Removes the two shown sprites at once (a won game); the list stays.
    void removeAllCardsNoAnimation();
    void animeEnd();

    // --- undo ---------------------------------------------------------------------------------
    void undoAllCards(const float& speed, const bool& recycled);
    void undoAllCardsAnimation(const float& speed, const bool& recycled, const std::vector<Card*>& cards);
    void undoDrawCard(const float& speed, const Card& card);
    void undoAnimation(const float& speed, const Card& card);
    // Puts back one played waste card; `isTop`: it was the top waste card (-1).
    void undo(const float& speed, CardSprite* sprite, const bool& isTop);
    // Puts back a pair of both shown waste cards.
    void undo(const float& speed, CardSprite* topSprite, CardSprite* secondSprite);

    // --- saved game -----------------------------------------------------------------------------
    void save(VariantMap& map, const char* key) const;
    // Rebuilds the list and the shown cards; false when the record is missing or damaged.
    bool restore(const VariantMap& map, const char* key);

    // --- read access ----------------------------------------------------------------------------
    int getCardCount() const { return cardCount; }
    int getRemain() const { return remain; }
    int getStackIndex() const { return stackIndex; }
    const std::vector<_Info>& getStack() const { return stack; }
    bool isCardFlip() const { return cardFlip; }
    const felt::Vec2& getPos1() const { return pos1; }
    const felt::Vec2& getPos2() const { return pos2; }

private:
    // A new face-up sprite for `card` at `position`, added to the layer.
    CardSprite* showCard(const Card& card, const felt::Vec2& position);
    void placeDrawnCard(CardSprite* sprite, const float& speed);
    int validEntriesAfter(std::size_t index) const;
    int findEntry(const Card& card, int from) const;  // searching down from `from`; -1 when none
    void removeSprite(CardSprite*& sprite);

    int stackIndex = 0;
    int cardCount = 0;
    int remain = 0;
    std::vector<_Info> stack;
    bool cardFlip = false;
    Callback callback;
    CardSprite* card1 = nullptr;
    CardSprite* card2 = nullptr;
    felt::Node* layer = nullptr;
    felt::Vec2 pos1;
    felt::Vec2 pos2;
};
