// The tableau: 28 face-up cards in seven rows, each card covered by the two below it. Keeps the rows
// of places, the list of uncovered cards (the playable ones, in the order they became uncovered) and
// the highlighted candidates, and runs every move that starts from a tableau or a shown waste card:
// pairs adding up to 13 and Kings alone, by tap, by drop or by choosing among highlights. Also the
// hint and the tableau's half of the dead-end test.
//
// Positions: (x, y) with y the row, 0 at the apex to 6, and x the place in the row, 0 to y. Card
// (x, y) is covered by (x, y + 1) and (x + 1, y + 1). Moves record waste cards with the codes of
// Deck::removeCard (-1 top, -3 under it) and a King's missing partner with -2.
//
// Ownership: the scene owns its Pyramid; the sprites belong to the table layer (not owned), the
// entries only point at them. Candidates are held with a reference. Game thread only.
//
// Every move operation answers at once, records one History command and animates; the completion
// callback (cleared, topWasteUsed) runs exactly once when the animation ends, after the tableau's
// bookkeeping reflects the move. `speed` is the flight time of one card in seconds.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "cards/CardSprite.h"
#include "felt/base/Geometry.h"
#include "felt/base/Ref.h"
#include "felt/base/Variant.h"
#include "tableau/ClomunCards.h"

namespace felt {
class Node;
}
class CardSprite;
class CheckGameOverInfo;
class Deck;
class History;

// Keys of the pyramid's saved record.
extern const char* const ACTIVE_KEY;    // "active": the uncovered cards, card map + "x" + "y"
extern const char* const X_KEY;         // "x"
extern const char* const Y_KEY;         // "y"
extern const char* const COLS_NUM_KEY;  // "cols_num": number of rows

class Pyramid {
public:
    // Called once at the end of every started move: the apex was taken (the game is won), and the
    // top waste card was one of the cards taken (the scene then draws by itself).
    using Callback = std::function<void(const bool& cleared, const bool& topWasteUsed)>;

    // One uncovered card on the table.
    class ActiveCard : public felt::Ref {
    public:
        ActiveCard(CardSprite* sprite, int x, int y) : sprite(sprite), x(x), y(y) {}
        ~ActiveCard() override { sprite = nullptr; }

        CardSprite* sprite = nullptr;  // not owned
        int x = 0;
        int y = 0;
    };

    static constexpr int ROWS = 7;
    // Height of row y: 780 - 52 y points.
    static constexpr float TOP_ROW_Y = 780.0f;
    static constexpr float ROW_STEP = 52.0f;

    // `layer` is the table layer (not owned) that receives the tableau's sprites.
    explicit Pyramid(felt::Node* layer);
    virtual ~Pyramid();
    Pyramid(const Pyramid&) = delete;
    Pyramid& operator=(const Pyramid&) = delete;

    // --- deal and layout ------------------------------------------------------------------------
    // Deals one card: row by row from the apex, left to right. The sprite appears at `startPos` after
    // 0.0125 s per card dealt before it and flies in 0.1 s to (x, 780 - 52 row).
    void initAdd(const float& x, const int& row, CardSprite* sprite, const felt::Vec2& startPos);
    // Ends the deal: the cards of the last row, left to right, are the uncovered ones.
    void initEnd();
    // The first uncovered card (list order) whose bounding box contains `point`; covered cards are
    // never hit.
    CardSprite* getTouchCard(const felt::Vec2& point) const;
    // The card at (x, y) has left: its place empties and the cards it uncovers join activeCards, the
    // left parent before the right. Answers true for the apex. Does not touch the entry of (x, y).
    bool setActiveCard(const int& x, const int& y);
    // Takes an uncovered card off the table: its position goes to x and y, its entry leaves
    // activeCards. Answers true when it was the apex. False (x, y untouched) when not uncovered.
    bool removeTouchedCard(CardSprite* sprite, int& x, int& y);
    // Puts a card back at (x, y), covering again the two cards under it; moves are taken back newest
    // first. Ignored for a place outside the rows or one that holds a card.
    void undo(CardSprite* sprite, const int& x, const int& y);
    // Re-applies the card scale / the face style to every card on the table.
    void setCardScale() const;
    void changeCardFaceType() const;
    // Where (x, y) lies on the table for a card of content width `cardWidth` (unscaled).
    static felt::Vec2 positionOf(const int& x, const int& y, const float& cardWidth);

    // --- selection and pair removal -------------------------------------------------------------
    // Removes the highlights (tint back to white over 0.1 s) and empties candidates.
    void clearTint();
    // The second touch while the partners of `sprite` are highlighted: the candidate under `point`
    // (the last one in the list when several) is the partner. Answers 1 when a move started, else 0.
    // Always leaves candidates empty.
    int tint(History& history, Deck* deck, CardSprite* sprite, const float& speed, const bool& fromPyramid,
             const felt::Vec2& point, const Callback& callback);
    // Finishes a move whose partner is a shown waste card (Deck::getCard1 or getCard2).
    void tintToDeck(History& history, Deck* deck, CardSprite* sprite, CardSprite* partner, const float& speed,
                    const Callback& callback);
    // Removes the King `sprite` alone. Answers 1.
    int remove13Card(History& history, Deck* deck, CardSprite* sprite, const bool& fromPyramid,
                     const Callback& callback);

    // --- taps and drops -------------------------------------------------------------------------
    // A tap on `sprite`, which lay at `startPos`: 0 no partner (nothing happened), 1 a move started,
    // 2 several partners are highlighted and `sprite` glides back to `startPos`.
    int autoMove(History& history, Deck* deck, CardSprite* sprite, const float& speed,
                 const bool& fromPyramid, const felt::Vec2& startPos, const Callback& callback);
    // The move with one known tableau partner, or (null) the single waste candidate of a tableau card.
    void autoMove(History& history, Deck* deck, CardSprite* sprite, ActiveCard* partner, const float& speed,
                  const bool& fromPyramid, const Callback& callback);
    // Pairs the two shown waste cards; `card1` is the top one, `sprite` one of the two.
    void autoMoveDeckCards(History& history, Deck* deck, CardSprite* sprite, CardSprite* card1,
                           CardSprite* card2, const float& speed, const Callback& callback);
    // A drop where `sprite` lies now: 1 a move started (a King goes wherever it is dropped), 0 none.
    int drag(History& history, Deck* deck, CardSprite* sprite, const float& speed, const bool& fromPyramid,
             const Callback& callback);
    // The drop tried on the card under the top, then on the top waste card.
    bool dragDeckCards(History& history, Deck* deck, CardSprite* sprite, const float& speed,
                       const bool& fromPyramid, const Callback& callback);
    // The drop tried on one waste card `target`; `rect` and `number` are the dropped card's.
    bool dragDeckCard(History& history, Deck* deck, CardSprite* sprite, CardSprite* target,
                      const felt::Rect& rect, const int& number, const float& speed, const bool& fromPyramid,
                      const Callback& callback);
    // What a drop of `sprite` where it lies now would pair it with, found as drag() finds it: the
    // first uncovered partner in list order whose box meets the card's, else the waste card under the
    // top, else the top one. Null for a King (it goes alone) and when the card lies on no partner.
    CardSprite* dropTarget(const Deck* deck, const CardSprite* sprite) const;
    // The open cards (uncovered tableau cards, the two shown waste cards) that add up to 13 with
    // `sprite`: the cards a tap on it chooses among (one is taken at once, several are offered).
    int partnerCount(const Deck* deck, const CardSprite* sprite) const;

    // --- hints and the dead-end test ------------------------------------------------------------
    // True when the uncovered cards hold a King or a pair; when false, `info` holds all their numbers.
    bool hasMoveableCard(CheckGameOverInfo& info) const;
    // Highlights a possible move (grey over 0.1 s); false, with nothing highlighted, when none.
    bool hint(Deck* deck);
    // Fills candidates with the hint's cards for the top waste card and the one under it (either null).
    bool hintImp(CardSprite* top, CardSprite* under);
    // Highlights exactly `cards` as a hint does (the cards of a winning move), replacing every earlier
    // highlight; null entries are skipped. False, with nothing highlighted, when none is left.
    bool hintCards(const std::vector<CardSprite*>& cards);

    // --- saved game -----------------------------------------------------------------------------
    void save(VariantMap& map, const char* key) const;
    // Rebuilds the tableau from the record under `key`, placing new sprites on `layer`. False when the
    // record is missing or damaged; the tableau is then empty and none of its sprites stay on the layer.
    bool restore(felt::Node* layer, const VariantMap& map, const char* key);
    // Takes every tableau sprite off the layer and empties the tableau.
    void removeAllCards();

    // --- inspection -----------------------------------------------------------------------------
    const std::vector<felt::RefPtr<ActiveCard>>& getActiveCards() const { return activeCards; }
    const std::vector<felt::RefPtr<CardSprite>>& getCandidates() const { return candidates; }
    const std::vector<ClomunCards>& getRows() const { return rows; }
    int getRowCount() const { return rowCount; }

private:
    // Index in activeCards of the entry of `sprite`, or -1.
    int findActive(const CardSprite* sprite) const;
    void eraseActive(const ActiveCard* entry);
    void eraseActiveSprite(const CardSprite* sprite);
    void appendActive(CardSprite* sprite, int x, int y);
    // Takes the moving card out of the tableau or the waste: its position (or waste code) goes to
    // fromX/fromY; answers whether the apex was taken.
    bool takeMovingCard(Deck* deck, CardSprite* sprite, const bool& fromPyramid, int& fromX, int& fromY);
    void tintCandidates(std::uint8_t grey, float seconds) const;
    // The first uncovered partner of a card of `number` whose box meets `rect` (list order), or null.
    ActiveCard* dropPartner(const felt::Rect& rect, int number) const;
    bool restoreRows(const VariantMap& record);
    bool restoreActive(const VariantMap& record);

    int dealtCount = 0;
    float dealDelayStep = 0.0125f;  // seconds of extra delay per dealt card
    felt::Node* layer = nullptr;    // not owned
    int rowCount = 0;
    std::vector<ClomunCards> rows;
    std::vector<felt::RefPtr<ActiveCard>> activeCards;
    std::vector<felt::RefPtr<CardSprite>> candidates;

    // Expires with the tableau, so that an animation still running after it is gone does nothing.
    std::shared_ptr<char> alive = std::make_shared<char>();
};
