/*
 * Keeps the pyramid's rows and the list of playable cards in step while cards are dealt, paired,
 * taken back, hinted at, saved and restored. A move first works out its partner, then takes the
 * moving card and any waste card out of the bookkeeping and writes one history entry. A tableau
 * partner stays in its row and in activeCards until the animation's last step, which empties its
 * place and lists the cards it uncovers. That step tests the weak pointer to alive before anything
 * else, since the animation can outlast the tableau. The candidates list carries highlighted
 * partners from autoMove or a hint to the next touch, where tint picks one.
 */
#include "tableau/Pyramid.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "felt/action/Actions.h"
#include "felt/core/Director.h"
#include "felt/scene/Node.h"
#include "history/Command.h"
#include "history/History.h"
#include "stock/Deck.h"
#include "tableau/CheckGameOverInfo.h"
#include "tableau/Rules.h"

const char* const ACTIVE_KEY = "active";
const char* const X_KEY = "x";
const char* const Y_KEY = "y";
const char* const COLS_NUM_KEY = "cols_num";

namespace {

// Highlights: grey for offered partners and hints, white again when they go.
constexpr std::uint8_t kGrey = 180;
constexpr std::uint8_t kWhite = 255;
constexpr float kTintSeconds = 0.1f;
constexpr float kChosenTintSeconds = 0.5f;
// Flight of a dealt card, seconds.
constexpr float kDealFlight = 0.1f;

felt::RefPtr<Pyramid::ActiveCard> makeActive(CardSprite* sprite, int x, int y) {
    felt::RefPtr<Pyramid::ActiveCard> entry(new Pyramid::ActiveCard(sprite, x, y));
    entry->release();  // the RefPtr keeps the creator's reference
    return entry;
}

// Row y is saved under "c_" and its number, so the apex row is "c_0" and the seventh "c_6". The
// buffer has room for any int.
std::string rowKey(int y) {
    char key[16];
    std::snprintf(key, sizeof key, "c_%d", y);
    return key;
}

int numberOf(const CardSprite* sprite) {
    return sprite->getCard()->number;
}

bool pairs(const CardSprite* a, int number) {
    return rules::completes13(numberOf(a), number);
}

// A dropped card (box `rect`, `number`) pairs with the shown waste card `target`.
bool dropsOnWaste(const CardSprite* target, const CardSprite* sprite, const felt::Rect& rect, int number) {
    // The null test comes first because the later tests read the target. A waste card being
    // dragged is itself one of the two shown cards, so the target must be another sprite.
    return target && target != sprite && pairs(target, number) && target->getBoundingBox().intersectsRect(rect);
}

// Checks the type before reading, so an entry that is absent and one of another type both come
// back as nothing, and the restore code can reject the record in one test.
std::optional<int> intEntry(const VariantMap& map, const char* key) {
    auto found = map.find(key);
    if (found == map.end() || found->second.getType() != Variant::Type::INTEGER) return std::nullopt;
    return found->second.asInt();
}

}  // namespace

Pyramid::Pyramid(felt::Node* layer) : layer(layer) {}

// Drops the entries and the candidate references. The member alive then dies with the object,
// which makes the life test in every pending animation step fail.
Pyramid::~Pyramid() {
    activeCards.clear();
    candidates.clear();
}

// --- deal and layout ------------------------------------------------------------------------------

felt::Vec2 Pyramid::positionOf(const int& x, const int& y, const float& cardWidth) {
    // Row y starts y half-widths left of centre, so each card lies midway above the two that cover
    // it. With a window 640 wide and cards 80 wide, (2, 6) lies at 320 - 240 + 160 = 240 across
    // and 780 - 312 = 468 up.
    const float winWidth = felt::Director::getInstance()->getWinSize().width;
    return {winWidth / 2 - cardWidth * static_cast<float>(y) / 2 + cardWidth * static_cast<float>(x),
            TOP_ROW_Y - ROW_STEP * static_cast<float>(y)};
}

// Here x is a screen coordinate, not a place: the place is the next free one in the row, so the
// order of calls decides which card covers which.
void Pyramid::initAdd(const float& x, const int& row, CardSprite* sprite, const felt::Vec2& startPos) {
    if (!sprite || row < 0) return;
    // Creates every row up to the wanted one, and row y gets y + 1 places. rowCount grows with
    // rows, and both must stay equal because undo and the restore checks rely on them as bounds.
    while (row >= rowCount) {
        rows.emplace_back(rowCount + 1);
        ++rowCount;
    }
    rows[row].initAdd(sprite);
    // The card stays invisible at the start point until its turn, otherwise the whole undealt pack
    // would show there.
    sprite->setOpacity(0);
    sprite->setPosition(startPos);
    const felt::Vec2 target(x, TOP_ROW_Y - ROW_STEP * static_cast<float>(row));
    // The delay grows with the cards dealt before: the first leaves at once, the 28th waits 27 *
    // 0.0125 = 0.3375 s and lands at about 0.44 s.
    sprite->runAction(
        felt::Sequence::create(felt::DelayTime::create(dealDelayStep * static_cast<float>(dealtCount)),
                               felt::CallFunc::create([sprite] { sprite->setOpacity(255); }),
                               felt::MoveTo::create(kDealFlight, target)));
    ++dealtCount;
    if (layer) layer->addChild(sprite);
}

// Must follow the last initAdd, since it takes whatever row is last at that moment as the
// uncovered one. The list is emptied first, so a second call gives the same result.
void Pyramid::initEnd() {
    activeCards.clear();
    if (rows.empty()) return;
    const int y = static_cast<int>(rows.size()) - 1;
    const ClomunCards& last = rows.back();
    for (int x = 0; x < last.size(); ++x) appendActive(last.getSprite(x), x, y);
}

CardSprite* Pyramid::getTouchCard(const felt::Vec2& point) const {
    for (const auto& entry : activeCards) {
        if (entry->sprite && entry->sprite->getBoundingBox().containsPoint(point)) return entry->sprite;
    }
    return nullptr;
}

// Card x of a row helps to cover places x - 1 and x of the row above. Each of these is free only
// when its other cover, x - 1 or x + 1 in this row, has gone too. Taking (3, 6) when (4, 6) has
// already gone therefore uncovers (3, 5).
bool Pyramid::setActiveCard(const int& x, const int& y) {
    if (y < 0 || y >= static_cast<int>(rows.size())) return false;
    rows[y].setCardInValid(x, true);
    if (y == 0) return true;
    const ClomunCards& row = rows[y];
    const ClomunCards& above = rows[y - 1];
    if (x >= 1 && !row.isValid(x - 1)) appendActive(above.getSprite(x - 1), x - 1, y - 1);
    // The bound is needed because isValid also answers false beyond the row's end. The rightmost
    // card, x = y, has no parent on its right, and the row above has just y places.
    if (x < above.size() && !row.isValid(x + 1)) appendActive(above.getSprite(x), x, y - 1);
    return false;
}

bool Pyramid::removeTouchedCard(CardSprite* sprite, int& x, int& y) {
    const int index = findActive(sprite);
    if (index < 0) return false;
    // Holds the entry itself rather than a reference into the vector: setActiveCard may append to
    // activeCards and move its storage.
    felt::RefPtr<ActiveCard> entry = activeCards[index];
    x = entry->x;
    y = entry->y;
    const bool cleared = setActiveCard(x, y);
    // The entry goes only after the newly uncovered cards were appended at the end, so the
    // remaining cards keep their order in the list.
    eraseActive(entry.get());
    return cleared;
}

// Reverses setActiveCard for one card. A pair is put back by two calls, one per card, and each
// repairs the list of uncovered cards by itself.
void Pyramid::undo(CardSprite* sprite, const int& x, const int& y) {
    if (!sprite || y < 0 || y >= rowCount || y >= static_cast<int>(rows.size())) return;
    ClomunCards& row = rows[y];
    if (x < 0 || x >= row.size() || row.getSprite(x)) return;
    row.undo(sprite, x);
    sprite->setPosition(positionOf(x, y, sprite->getContentSize().width));
    // The parents are covered again, so they must leave the list or they could be played from
    // under this card. If (2, 6) and (3, 6) had uncovered (2, 5), the first card back removes it,
    // and for the second the erase finds nothing.
    if (y >= 1) {
        const ClomunCards& above = rows[y - 1];
        if (x >= 1) eraseActiveSprite(above.getSprite(x - 1));
        if (x < above.size()) eraseActiveSprite(above.getSprite(x));
    }
    appendActive(sprite, x, y);
    // A sprite that still has a parent is already in a scene tree and is not added a second time.
    if (layer && !sprite->getParent()) layer->addChild(sprite);
}

void Pyramid::setCardScale() const {
    for (const auto& row : rows) row.setCardScale();
}

void Pyramid::changeCardFaceType() const {
    for (const auto& row : rows) row.changeCardFaceType();
}

int Pyramid::findActive(const CardSprite* sprite) const {
    // Without this test a null argument would match an entry whose sprite is null.
    if (!sprite) return -1;
    for (std::size_t i = 0; i < activeCards.size(); ++i) {
        if (activeCards[i]->sprite == sprite) return static_cast<int>(i);
    }
    return -1;
}

// Searches by the entry's identity, not by an index: landing steps call this after a flight,
// during which the list may have grown or shrunk. An entry already gone is ignored.
void Pyramid::eraseActive(const ActiveCard* entry) {
    auto it = std::find_if(activeCards.begin(), activeCards.end(),
                           [entry](const felt::RefPtr<ActiveCard>& e) { return e.get() == entry; });
    if (it != activeCards.end()) activeCards.erase(it);
}

void Pyramid::eraseActiveSprite(const CardSprite* sprite) {
    const int index = findActive(sprite);
    if (index >= 0) activeCards.erase(activeCards.begin() + index);
}

void Pyramid::appendActive(CardSprite* sprite, int x, int y) {
    // A place without a card, or a card listed already, can only come from an inconsistent history;
    // listing it would leave an entry behind once its sprite is gone.
    if (!sprite || findActive(sprite) >= 0) return;
    activeCards.push_back(makeActive(sprite, x, y));
}

// --- selection and pair removal -------------------------------------------------------------------

void Pyramid::tintCandidates(std::uint8_t grey, float seconds) const {
    // A partner kept in the list after its move has left the table: an action on it would wait for
    // ever (the card never runs again), holding it in the action manager.
    for (const auto& sprite : candidates)
        if (sprite->getParent()) sprite->runAction(felt::TintTo::create(seconds, grey, grey, grey));
}

void Pyramid::clearTint() {
    // The tint needs the list, so it runs before the list is emptied.
    tintCandidates(kWhite, kTintSeconds);
    candidates.clear();
}

// For a tableau card this also updates the rows and the active list. For a waste card both
// coordinates receive the same code and the answer is false, as the apex is never in the waste.
bool Pyramid::takeMovingCard(Deck* deck, CardSprite* sprite, const bool& fromPyramid, int& fromX,
                             int& fromY) {
    if (fromPyramid) return removeTouchedCard(sprite, fromX, fromY);
    fromX = fromY = deck ? deck->removeCard(sprite) : Command::DECK_CARD2_POS;
    return false;
}

int Pyramid::remove13Card(History& history, Deck* deck, CardSprite* sprite, const bool& fromPyramid,
                          const Callback& callback) {
    int fromX = Command::NO_CARD_POS, fromY = Command::NO_CARD_POS;
    const bool cleared = takeMovingCard(deck, sprite, fromPyramid, fromX, fromY);
    const bool topWasteUsed = !fromPyramid && fromX == Command::DECK_CARD_POS;
    // A King has no partner, so the partner's position is the no-card code and its own card fills
    // both card slots of the entry.
    history.add(fromX, fromY, Command::NO_CARD_POS, Command::NO_CARD_POS, sprite->getCard(),
                sprite->getCard());
    std::weak_ptr<char> life = alive;
    // The callback runs while the King's sprite is still on the table; the sprite bursts and
    // leaves afterwards.
    sprite->runAction(felt::CallFunc::create([life, sprite, callback, cleared, topWasteUsed] {
        if (life.expired()) return;
        if (callback) callback(cleared, topWasteUsed);
        sprite->dispParticleAndRemove();
    }));
    return 1;
}

int Pyramid::tint(History& history, Deck* deck, CardSprite* sprite, const float& speed,
                  const bool& fromPyramid, const felt::Vec2& point, const Callback& callback) {
    if (candidates.empty()) return 0;
    // A counted reference, because clearing candidates below drops the one that the list held.
    felt::RefPtr<CardSprite> chosen;
    for (const auto& candidate : candidates) {
        candidate->runAction(felt::TintTo::create(kChosenTintSeconds, kWhite, kWhite, kWhite));
        if (candidate->getBoundingBox().containsPoint(point)) chosen = candidate;
    }
    candidates.clear();
    // The sum is tested again because hint and hintCards fill the same list with cards that need
    // not be partners of this sprite.
    if (!chosen || !sprite || !pairs(chosen, numberOf(sprite))) return 0;

    // A chosen card that is not among the uncovered tableau cards is taken to be a shown waste
    // card, which has its own path.
    const int index = findActive(chosen);
    if (index < 0) {
        tintToDeck(history, deck, sprite, chosen, speed, callback);
        return 1;
    }
    felt::RefPtr<ActiveCard> partner = activeCards[index];
    int fromX = Command::NO_CARD_POS, fromY = Command::NO_CARD_POS;
    bool cleared = takeMovingCard(deck, sprite, fromPyramid, fromX, fromY);
    // When a waste card takes a tableau card, only the partner can be the apex, and its row tells
    // this before it is removed. Two tableau cards never include the apex, which is uncovered only
    // once every other card has gone.
    if (!fromPyramid) cleared = partner->y == 0;
    history.add(fromX, fromY, partner->x, partner->y, sprite->getCard(), partner->sprite->getCard());
    const bool topWasteUsed = fromX == Command::DECK_CARD_POS;

    std::weak_ptr<char> life = alive;
    felt::RefPtr<CardSprite> target = partner->sprite;
    sprite->runAction(felt::Sequence::create(
        felt::MoveTo::create(speed, target->getPosition()),
        felt::CallFunc::create([this, life, sprite, partner, target, callback, cleared, topWasteUsed] {
            if (life.expired()) return;
            // The moving card's place was emptied at the start, so this call sees both gone. If
            // (0, 1) flew to (1, 1), the apex becomes playable here and not before.
            setActiveCard(partner->x, partner->y);
            eraseActive(partner.get());
            if (callback) callback(cleared, topWasteUsed);
            target->removeFromParent();
            sprite->dispParticleAndRemove();
        })));
    return 1;
}

void Pyramid::tintToDeck(History& history, Deck* deck, CardSprite* sprite, CardSprite* partner,
                         const float& speed, const Callback& callback) {
    if (!deck || !sprite || !partner) return;
    // Both shown cards are read before any removal, because the test below must compare the sprite
    // with the waste as it stood when the move began.
    CardSprite* card1 = deck->getCard1();
    CardSprite* card2 = deck->getCard2();
    // The reference is taken before the deck gives the card up, so the partner stays usable for
    // the history entry and for the landing step.
    felt::RefPtr<CardSprite> target = partner;
    const int toPos = deck->removeCard(partner);
    int fromX = Command::NO_CARD_POS, fromY = Command::NO_CARD_POS;
    bool cleared = false;
    // No flag tells where the moving card came from, so it is compared with the two shown waste
    // cards; anything else is treated as a tableau card.
    if (sprite == card1 || sprite == card2) {
        fromX = fromY = deck->removeCard(sprite);
    } else {
        cleared = removeTouchedCard(sprite, fromX, fromY);
    }
    history.add(fromX, fromY, toPos, toPos, sprite->getCard(), partner->getCard());
    const bool topWasteUsed = fromX == Command::DECK_CARD_POS || toPos == Command::DECK_CARD_POS;

    std::weak_ptr<char> life = alive;
    sprite->runAction(felt::Sequence::create(
        felt::MoveTo::create(speed, target->getPosition()),
        felt::CallFunc::create([life, sprite, target, callback, cleared, topWasteUsed] {
            if (life.expired()) return;
            if (callback) callback(cleared, topWasteUsed);
            target->removeFromParent();
            sprite->dispParticleAndRemove();
        })));
}

// --- taps and drops -------------------------------------------------------------------------------

int Pyramid::autoMove(History& history, Deck* deck, CardSprite* sprite, const float& speed,
                      const bool& fromPyramid, const felt::Vec2& startPos, const Callback& callback) {
    if (!sprite) return 0;
    const int n = numberOf(sprite);
    // Kings are settled before the search, since no card value can complete them to 13.
    if (rules::isKing(n)) return remove13Card(history, deck, sprite, fromPyramid, callback);

    candidates.clear();
    ActiveCard* match = nullptr;
    for (const auto& entry : activeCards) {
        if (entry->sprite && pairs(entry->sprite, n)) {
            candidates.emplace_back(entry->sprite);
            // Keeps the last tableau partner found. It is used only when there is exactly one
            // candidate, so it is then either that candidate or null, meaning the candidate is a
            // waste card.
            match = entry.get();
        }
    }
    CardSprite* top = deck ? deck->getCard1() : nullptr;
    CardSprite* under = deck ? deck->getCard2() : nullptr;
    if (top && pairs(top, n)) candidates.emplace_back(top);
    if (under && pairs(under, n)) candidates.emplace_back(under);

    if (candidates.empty()) return 0;
    // The candidates stay in the list on purpose: the next touch goes to tint, which chooses from
    // them.
    if (candidates.size() >= 2) {
        sprite->moveTo(startPos, speed);
        tintCandidates(kGrey, kTintSeconds);
        return 2;
    }
    // With a single candidate, a tableau card on either side goes to the overload with a partner
    // entry. What remains is a waste card whose only partner is the other waste card.
    if (match || fromPyramid) {
        autoMove(history, deck, sprite, match, speed, fromPyramid, callback);
    } else {
        autoMoveDeckCards(history, deck, sprite, top, under, speed, callback);
    }
    return 1;
}

void Pyramid::autoMove(History& history, Deck* deck, CardSprite* sprite, ActiveCard* partner,
                       const float& speed, const bool& fromPyramid, const Callback& callback) {
    if (!sprite) return;
    // The caller passes a bare pointer to an entry, and this reference keeps the entry alive until
    // the landing step has read its position.
    felt::RefPtr<ActiveCard> held = partner;
    // The partner: the given tableau entry, or else the single (waste) candidate of a tableau card.
    felt::RefPtr<CardSprite> target = held ? felt::RefPtr<CardSprite>(held->sprite) : nullptr;
    // Relies on the calling overload having left its single candidate in the list.
    if (!held && fromPyramid && !candidates.empty()) target = candidates.front();
    if (!target) return;
    if (!deck && !(held && fromPyramid)) return;  // a waste card takes part, but there is no stock

    int fromX = Command::NO_CARD_POS, fromY = Command::NO_CARD_POS;
    int toX = Command::NO_CARD_POS, toY = Command::NO_CARD_POS;
    bool cleared = false;
    if (fromPyramid) {
        cleared = removeTouchedCard(sprite, fromX, fromY);
        if (held) {
            toX = held->x;
            toY = held->y;
        } else {
            toX = toY = deck->removeCard(target);
        }
    } else {
        // held cannot be null here: for a waste card the target comes from held alone, and a
        // missing target has already returned. The partner's row tells whether the apex is being
        // taken.
        cleared = held->y == 0;
        fromX = fromY = deck->removeCard(sprite);
        toX = held->x;
        toY = held->y;
    }
    history.add(fromX, fromY, toX, toY, sprite->getCard(), target->getCard());
    const bool topWasteUsed = fromX == Command::DECK_CARD_POS || toX == Command::DECK_CARD_POS;

    std::weak_ptr<char> life = alive;
    sprite->runAction(felt::Sequence::create(
        felt::MoveTo::create(speed, target->getPosition()),
        felt::CallFunc::create([this, life, sprite, held, target, callback, cleared, topWasteUsed] {
            if (life.expired()) return;
            if (held) {
                // Only a tableau partner still has bookkeeping to finish here; a waste partner
                // left the deck at the start. This comes before the callback so that the caller
                // sees the rows as they stand after the move.
                setActiveCard(held->x, held->y);
                eraseActive(held.get());
            }
            if (callback) callback(cleared, topWasteUsed);
            target->removeFromParent();
            sprite->dispParticleAndRemove();
        })));
}

void Pyramid::autoMoveDeckCards(History& history, Deck* deck, CardSprite* sprite, CardSprite* card1,
                                CardSprite* card2, const float& speed, const Callback& callback) {
    if (!deck || !sprite || !card1 || !card2) return;
    // The card that was not tapped stays where it is and serves as the flight's destination.
    felt::RefPtr<CardSprite> target = sprite == card1 ? card2 : card1;
    const int code1 = deck->removeCard(card1);
    const int code2 = deck->removeCard(card2);
    // The top card is written first whichever of the two was tapped, each with the code the deck
    // returned for it.
    history.add(code1, code1, code2, code2, card1->getCard(), card2->getCard());

    std::weak_ptr<char> life = alive;
    sprite->runAction(felt::Sequence::create(felt::MoveTo::create(speed, target->getPosition()),
                                             felt::CallFunc::create([life, sprite, target, callback] {
                                                 if (life.expired()) return;
                                                 target->removeFromParent();
                                                 sprite->dispParticleAndRemove();
                                                 // The values are fixed: two waste cards can never
                                                 // clear the apex, and the top one is always among
                                                 // them. Here the callback follows the removal of
                                                 // both sprites.
                                                 if (callback) callback(false, true);
                                             })));
}

// Tableau partners are tried before the waste. There is no flight, as the card already lies on its
// partner, so the bookkeeping is finished by a single step without a move.
int Pyramid::drag(History& history, Deck* deck, CardSprite* sprite, const float& speed,
                  const bool& fromPyramid, const Callback& callback) {
    if (!sprite) return 0;
    const int n = numberOf(sprite);
    if (rules::isKing(n)) return remove13Card(history, deck, sprite, fromPyramid, callback);

    felt::RefPtr<ActiveCard> partner = dropPartner(sprite->getBoundingBox(), n);
    if (!partner) return dragDeckCards(history, deck, sprite, speed, fromPyramid, callback) ? 1 : 0;

    int fromX = Command::NO_CARD_POS, fromY = Command::NO_CARD_POS;
    // The answer is not needed: a tableau card that still has a tableau partner cannot be the
    // apex, and a waste card never is. Whether the game is won comes from the partner in the step
    // below.
    takeMovingCard(deck, sprite, fromPyramid, fromX, fromY);
    history.add(fromX, fromY, partner->x, partner->y, sprite->getCard(), partner->sprite->getCard());
    const bool topWasteUsed = !fromPyramid && fromX == Command::DECK_CARD_POS;

    std::weak_ptr<char> life = alive;
    felt::RefPtr<CardSprite> target = partner->sprite;
    sprite->runAction(felt::CallFunc::create([this, life, sprite, partner, target, callback, topWasteUsed] {
        if (life.expired()) return;
        target->removeFromParent();
        const bool cleared = setActiveCard(partner->x, partner->y);
        eraseActive(partner.get());
        if (callback) callback(cleared, topWasteUsed);
        sprite->dispParticleAndRemove();
    }));
    return 1;
}

bool Pyramid::dragDeckCards(History& history, Deck* deck, CardSprite* sprite, const float& speed,
                            const bool& fromPyramid, const Callback& callback) {
    if (!deck || !sprite) return false;
    // The box and number are read once, so both waste cards are tested against the same drop.
    const felt::Rect dropped = sprite->getBoundingBox();
    const int n = numberOf(sprite);
    if (dragDeckCard(history, deck, sprite, deck->getCard2(), dropped, n, speed, fromPyramid, callback))
        return true;
    return dragDeckCard(history, deck, sprite, deck->getCard1(), dropped, n, speed, fromPyramid, callback);
}

bool Pyramid::dragDeckCard(History& history, Deck* deck, CardSprite* sprite, CardSprite* target,
                           const felt::Rect& rect, const int& number, const float& /*speed*/,
                           const bool& fromPyramid, const Callback& callback) {
    // Everything is tested before the first change, so a drop that misses leaves deck, rows and
    // history as they were and the next target can be tried.
    if (!deck || !sprite || !dropsOnWaste(target, sprite, rect, number)) return false;
    felt::RefPtr<CardSprite> held = target;
    int fromX = Command::NO_CARD_POS, fromY = Command::NO_CARD_POS;
    const bool cleared = takeMovingCard(deck, sprite, fromPyramid, fromX, fromY);
    const int toPos = deck->removeCard(target);
    history.add(fromX, fromY, toPos, toPos, sprite->getCard(), target->getCard());
    // The top waste card may be on either side: dragged onto the card under it, or lying as the
    // target.
    const bool topWasteUsed = fromX == Command::DECK_CARD_POS || toPos == Command::DECK_CARD_POS;

    std::weak_ptr<char> life = alive;
    sprite->runAction(felt::CallFunc::create([life, sprite, held, callback, cleared, topWasteUsed] {
        if (life.expired()) return;
        if (callback) callback(cleared, topWasteUsed);
        held->removeFromParent();
        sprite->dispParticleAndRemove();
    }));
    return true;
}

// The dragged card may itself be in the list, but it is never returned, because no number pairs
// with itself.
Pyramid::ActiveCard* Pyramid::dropPartner(const felt::Rect& rect, int number) const {
    for (const auto& entry : activeCards) {
        if (entry->sprite && pairs(entry->sprite, number) && entry->sprite->getBoundingBox().intersectsRect(rect))
            return entry.get();
    }
    return nullptr;
}

// Looks without changing anything. It must follow the same order as drag and dragDeckCards, or the
// card announced would differ from the card taken.
CardSprite* Pyramid::dropTarget(const Deck* deck, const CardSprite* sprite) const {
    if (!sprite) return nullptr;
    const int n = numberOf(sprite);
    if (rules::isKing(n)) return nullptr;
    const felt::Rect dropped = sprite->getBoundingBox();
    if (const ActiveCard* partner = dropPartner(dropped, n)) return partner->sprite;
    if (!deck) return nullptr;
    // The order of dragDeckCards: the card under the top first.
    for (CardSprite* waste : {deck->getCard2(), deck->getCard1()})
        if (dropsOnWaste(waste, sprite, dropped, n)) return waste;
    return nullptr;
}

// For cards other than Kings, 0, 1 and more match the answers 0, 1 and 2 of a tap. A King counts 0
// although a tap takes it.
int Pyramid::partnerCount(const Deck* deck, const CardSprite* sprite) const {
    if (!sprite) return 0;
    const int n = numberOf(sprite);
    int count = 0;
    for (const auto& entry : activeCards) count += entry->sprite && pairs(entry->sprite, n) ? 1 : 0;
    if (deck) {
        for (const CardSprite* waste : {deck->getCard1(), deck->getCard2()})
            count += waste && waste != sprite && pairs(waste, n) ? 1 : 0;
    }
    return count;
}

// --- hints and the dead-end test ------------------------------------------------------------------

bool Pyramid::hasMoveableCard(CheckGameOverInfo& info) const {
    std::vector<int> numbers;
    numbers.reserve(activeCards.size());
    for (const auto& entry : activeCards) {
        if (entry->sprite) numbers.push_back(numberOf(entry->sprite));
    }
    return rules::hasMoveableCard(numbers, info);
}

bool Pyramid::hint(Deck* deck) {
    CardSprite* top = deck ? deck->getCard1() : nullptr;
    CardSprite* under = deck ? deck->getCard2() : nullptr;
    if (!hintImp(top, under)) return false;
    tintCandidates(kGrey, kTintSeconds);
    return true;
}

bool Pyramid::hintCards(const std::vector<CardSprite*>& cards) {
    clearTint();
    for (CardSprite* card : cards)
        if (card) candidates.emplace_back(card);
    if (candidates.empty()) return false;
    tintCandidates(kGrey, kTintSeconds);
    return true;
}

bool Pyramid::hintImp(CardSprite* top, CardSprite* under) {
    clearTint();
    // The two lists run in parallel, since findHint answers with indices into numbers. Entries
    // without a sprite are skipped in both: if the second of three is empty, index 1 means the
    // third entry in both lists.
    std::vector<CardSprite*> tableau;
    std::vector<int> numbers;
    tableau.reserve(activeCards.size());
    numbers.reserve(activeCards.size());
    for (const auto& entry : activeCards) {
        if (!entry->sprite) continue;
        tableau.push_back(entry->sprite);
        numbers.push_back(numberOf(entry->sprite));
    }
    const std::optional<int> topNumber = top ? std::optional<int>(numberOf(top)) : std::nullopt;
    const std::optional<int> underNumber = under ? std::optional<int>(numberOf(under)) : std::nullopt;
    for (const rules::HintCard& card : rules::findHint(numbers, topNumber, underNumber)) {
        switch (card.source) {
            case rules::HintCard::TOP:
                candidates.emplace_back(top);
                break;
            case rules::HintCard::UNDER:
                candidates.emplace_back(under);
                break;
            case rules::HintCard::TABLEAU:
                // The index is checked against the list before use, so one outside it adds no
                // candidate.
                if (card.index >= 0 && card.index < static_cast<int>(tableau.size()))
                    candidates.emplace_back(tableau[card.index]);
                break;
        }
    }
    return !candidates.empty();
}

// --- saved game -----------------------------------------------------------------------------------

void Pyramid::save(VariantMap& map, const char* key) const {
    VariantMap record;
    VariantList active;
    active.reserve(activeCards.size());
    // The list is written in its own order and read back the same way, so the first match for a
    // touch or a drop stays the same after loading.
    for (const auto& entry : activeCards) {
        if (!entry->sprite) continue;
        VariantMap card;
        entry->sprite->getValueMap(card);
        card[X_KEY] = entry->x;
        card[Y_KEY] = entry->y;
        active.emplace_back(std::move(card));
    }
    record[ACTIVE_KEY] = std::move(active);
    record[COLS_NUM_KEY] = static_cast<int>(rows.size());
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y].save(record, rowKey(static_cast<int>(y)).c_str());
    map[key] = std::move(record);
}

void Pyramid::removeAllCards() {
    activeCards.clear();
    candidates.clear();
    // The rows hold the pointers through which the sprites are found, so every sprite is taken off
    // the layer before the rows are emptied.
    for (const auto& row : rows) {
        for (int x = 0; x < row.size(); ++x) {
            if (CardSprite* sprite = row.getSprite(x)) sprite->removeFromParent();
        }
    }
    rows.clear();
    rowCount = 0;
}

bool Pyramid::restore(felt::Node* layer, const VariantMap& map, const char* key) {
    activeCards.clear();
    candidates.clear();
    rows.clear();
    rowCount = 0;
    this->layer = layer;

    auto found = map.find(key);
    if (found == map.end() || found->second.getType() != Variant::Type::MAP) return false;
    const VariantMap& record = found->second.asValueMap();
    // The rows must come first, because the active list is resolved to sprites through them. If
    // either step fails, removeAllCards also takes back the rows that had already been placed.
    if (restoreRows(record) && restoreActive(record)) return true;
    removeAllCards();
    return false;
}

bool Pyramid::restoreRows(const VariantMap& record) {
    const std::optional<int> count = intEntry(record, COLS_NUM_KEY);
    if (!count || *count < 1 || *count > ROWS) return false;
    for (int y = 0; y < *count; ++y) {
        ClomunCards row(y + 1);
        if (!row.restore(record, rowKey(y).c_str())) return false;
        // The copy shares its places with the local row, so both refer to the same sprites. The
        // row is stored before its sprites join the layer, which lets a later failure find and
        // remove them.
        rows.push_back(row);
        ++rowCount;
        for (int x = 0; x < row.size(); ++x) {
            CardSprite* sprite = row.getSprite(x);
            if (!sprite) continue;
            // Positions are not read from the record but worked out again from the place and the
            // card's width.
            sprite->setPosition(positionOf(x, y, sprite->getContentSize().width));
            if (layer) layer->addChild(sprite);
        }
    }
    // A card only leaves the table once uncovered: an empty place under a card is a damaged record.
    for (int y = 0; y + 1 < rowCount; ++y) {
        for (int x = 0; x <= y; ++x) {
            // With (1, 2) empty, both (1, 3) and (2, 3) must be empty as well; otherwise the
            // record is refused.
            if (!rows[y].isValid(x) && (rows[y + 1].isValid(x) || rows[y + 1].isValid(x + 1))) return false;
        }
    }
    return true;
}

bool Pyramid::restoreActive(const VariantMap& record) {
    auto found = record.find(ACTIVE_KEY);
    if (found == record.end() || found->second.getType() != Variant::Type::LIST) return false;
    for (const Variant& element : found->second.asValueVector()) {
        if (element.getType() != Variant::Type::MAP) return false;
        const std::optional<int> x = intEntry(element.asValueMap(), X_KEY);
        const std::optional<int> y = intEntry(element.asValueMap(), Y_KEY);
        // The order matters: y is checked before it indexes rows, and the optionals before they
        // are read.
        if (!x || !y || *y < 0 || *y >= rowCount || *x < 0 || *x >= rows[*y].size()) return false;
        CardSprite* sprite = rows[*y].getSprite(*x);
        // Refuses an entry for an empty place and a second entry for the same card. The count at
        // the end relies on there being no duplicates.
        if (!sprite || findActive(sprite) >= 0) return false;
        const bool covered = *y + 1 < rowCount && (rows[*y + 1].isValid(*x) || rows[*y + 1].isValid(*x + 1));
        if (covered) return false;
        activeCards.push_back(makeActive(sprite, *x, *y));
    }
    // Every uncovered card on the table must be listed, or it could never be played.
    std::size_t uncovered = 0;
    for (int y = 0; y < rowCount; ++y) {
        for (int x = 0; x < rows[y].size(); ++x) {
            const bool covered = y + 1 < rowCount && (rows[y + 1].isValid(x) || rows[y + 1].isValid(x + 1));
            if (rows[y].getSprite(x) && !covered) ++uncovered;
        }
    }
    // Every listed card is on the table, uncovered and listed once, so equal counts prove that
    // none is missing. A cleared tableau passes with zero on both sides.
    return uncovered == activeCards.size();
}
