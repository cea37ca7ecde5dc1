/*
 * Keeps a game's stock and waste as one list that play leaves in place: drawing moves a cursor,
 * and playing a card clears its valid flag, so undo can find the entry again and set it back. Two
 * counters follow the list: cardCount for the valid entries on both sides of the cursor, remain
 * for those still to be drawn. List, cursor and counters change at once, while the sprites catch
 * up through action sequences that end in the callback. The undo methods reverse a draw, a recycle
 * or a play by resetting the cursor and rebuilding the shown cards. A saved record is checked
 * completely before the deck takes it over.
 */
#include "stock/Deck.h"

#include <algorithm>
#include <optional>

#include "cards/CardSprite.h"
#include "felt/action/Actions.h"
#include "felt/scene/Node.h"
#include "tableau/CheckGameOverInfo.h"
#include "tableau/Rules.h"

// These strings are the saved format. With another "stack", "index" or "remain", restore refuses
// records written earlier; with another "card1" or "card2" it accepts them but shows no such card.
const char* const STACK_KEY = "stack";
const char* const CARD_KEY = "card";
const char* const STACK_VALID_KEY = "valid";
const char* const STACK_INDEX_KEY = "index";
const char* const STACK_REMAIN_KEY = "remain";
const char* const CARD1_KEY = "card1";
const char* const CARD2_KEY = "card2";

namespace {

constexpr float kRecycleStagger = 0.006f;  // seconds between two cards of the recycle animation

// A card map with the three entries as integers in range, or nothing.
std::optional<Card> cardFromRecord(const Variant& value) {
    if (value.getType() != Variant::Type::MAP) return std::nullopt;
    const VariantMap& map = value.asValueMap();
    auto number = map.find(NUMBER_KEY), type = map.find(TYPE_KEY), status = map.find(STATUS_KEY);
    if (number == map.end() || type == map.end() || status == map.end()) return std::nullopt;
    // Types are checked before any value is read, so one entry of another type rejects the whole
    // card instead of being converted.
    for (auto it : {number, type, status})
        if (it->second.getType() != Variant::Type::INTEGER) return std::nullopt;
    const int n = number->second.asInt(), t = type->second.asInt(), s = status->second.asInt();
    // The range test must come before the cast below, which would otherwise make a Card::Type from
    // any integer. A number of 0 or 14 is refused here.
    if (n < 1 || n > 13 || t < Card::CLUBS || t > Card::SPADES || s < Card::CLOSING || s > Card::OPENED)
        return std::nullopt;
    Card card(n, static_cast<Card::Type>(t));
    card.status = s;
    return card;
}

// An empty place (null sprite) matches no card, so callers can pass card1 or card2 unchecked.
bool sameCard(const CardSprite* sprite, const Card& card) { return sprite && sprite->getCard()->isSame(card); }

}  // namespace

Deck::Deck(felt::Node* layer, const felt::Vec2& pos1, const felt::Vec2& pos2)
    : layer(layer), pos1(pos1), pos2(pos2) {}

void Deck::setCardScale() {
    CardSprite::setScale(card1);
    CardSprite::setScale(card2);
}

void Deck::changeCardFaceType() {
    if (card1) card1->changeFaceType();
    if (card2) card2->changeFaceType();
}

// A dealt card is both in play and undrawn, so both counters grow while the cursor stays. The
// append can move the list's storage, so card pointers answered by draw or invalidCard must not be
// kept across it.
void Deck::add(const Card& card) {
    stack.push_back({card, true});
    ++cardCount;
    ++remain;
}

// Answers null when no sprite can be made; callers then skip the card or leave its place empty.
CardSprite* Deck::showCard(const Card& card, const felt::Vec2& position) {
    CardSprite* sprite = CardSprite::create(card);
    if (!sprite) return nullptr;
    sprite->openNoAnimation();
    sprite->setPosition(position);
    if (layer) layer->addChild(sprite);
    return sprite;
}

// Takes the pointer by reference so that the deck's own member is cleared and does not keep
// pointing at a sprite the layer has let go.
void Deck::removeSprite(CardSprite*& sprite) {
    if (sprite) sprite->removeFromParent();
    sprite = nullptr;
}

// Counts the entry at `index` itself as drawn: with valid entries at 4, 5 and 7, index 4 gives 2.
int Deck::validEntriesAfter(std::size_t index) const {
    int count = 0;
    for (std::size_t i = index + 1; i < stack.size(); ++i) count += stack[i].valid ? 1 : 0;
    return count;
}

// `from` may lie past the end, as the cursor does on an exhausted stock; it is cut to the last
// entry. An empty list starts at -1 and finds nothing.
int Deck::findEntry(const Card& card, int from) const {
    for (int i = std::min(from, static_cast<int>(stack.size()) - 1); i >= 0; --i)
        if (stack[i].card.isSame(card)) return i;
    return -1;
}

void Deck::animeEnd() {
    if (callback) callback();
}

// ----------------------------------------------------------------------------------------------
// Drawing
// ----------------------------------------------------------------------------------------------

Card* Deck::draw(const float& speed, bool& recycled) {
    recycled = false;
    // Drawing does not change cardCount, so this is also the number of cards that a recycle
    // returns to the stock.
    const int inPlay = cardCount;
    while (stackIndex < static_cast<int>(stack.size())) {
        // The cursor passes played entries too, but they do not lower remain. With the cursor at
        // 3, entry 3 played and entry 4 valid, the draw takes entry 4, leaves the cursor at 5 and
        // lowers remain by one.
        _Info& entry = stack[stackIndex++];
        if (!entry.valid) continue;
        --remain;
        entry.card.status = Card::NOT_OPENED;
        if (CardSprite* sprite = CardSprite::create(entry.card)) placeDrawnCard(sprite, speed);
        // Points into the list, not at a copy: it holds until the list grows or is restored.
        return &entry.card;
    }

    // The stock is exhausted: the whole waste goes back, newest first.
    stackIndex = 0;
    // Every valid entry is undrawn again: 24 cards dealt and 6 played give 18.
    remain = inPlay;
    std::vector<CardSprite*> sprites;
    for (int i = static_cast<int>(stack.size()) - 1; i >= 0; --i) {
        if (!stack[i].valid) continue;
        CardSprite* sprite = nullptr;
        // The two shown sprites are reused so that their cards do not appear twice; the other
        // waste cards get new sprites at the second place. A match with card1 sets `recycled`,
        // which undoAllCards needs to know whether the newest card belongs on the top place.
        if (sameCard(card1, stack[i].card)) {
            sprite = card1;
            recycled = true;
        } else if (sameCard(card2, stack[i].card)) {
            sprite = card2;
        } else {
            sprite = showCard(stack[i].card, pos2);
        }
        if (!sprite) continue;
        // Held until backAllCardsAnimation has started the actions; the release at its end is the
        // counterpart.
        sprite->retain();
        sprites.push_back(sprite);
    }
    // Both places are emptied before the animation starts, because it removes these sprites from
    // the layer, and with no cards it runs the callback before returning.
    card1 = nullptr;
    card2 = nullptr;
    backAllCardsAnimation(speed, sprites);
    return nullptr;
}

// card1 becomes the new card at once, but card2 changes only when the old top has finished its
// slide; until then card2 is still the earlier second card.
void Deck::placeDrawnCard(CardSprite* sprite, const float& speed) {
    sprite->setPosition(pos1);
    if (layer) layer->addChild(sprite);
    if (!cardFlip) sprite->openNoAnimation();
    CardSprite* oldTop = card1;
    card1 = sprite;

    // Copied into the slide's last action, since that runs after this method has returned. The
    // callback comes after the flip, or at once when cards do not flip.
    auto turnOver = [this, sprite] {
        if (cardFlip) {
            sprite->runAction(felt::Sequence::create(sprite->getOpenAction(true, true),
                                                     felt::CallFunc::create([this] { animeEnd(); })));
        } else if (callback) {
            callback();
        }
    };
    // The top place is empty after its card was played or after a recycle. Nothing has to slide,
    // and a card at the second place stays there.
    if (!oldTop) {
        turnOver();
        return;
    }
    // The old top slides over the new card to the second place, then the new card turns over.
    oldTop->setLocalZOrder(1);
    oldTop->runAction(felt::Sequence::create(felt::MoveTo::create(speed, pos2),
                                             felt::CallFunc::create([this, oldTop, turnOver] {
                                                 // The earlier second card is removed only now, so it
                                                 // stays visible under the sliding card until it is
                                                 // covered.
                                                 if (card2) card2->removeFromParent();
                                                 card2 = oldTop;
                                                 oldTop->setLocalZOrder(0);
                                                 turnOver();
                                             })));
}

bool Deck::hasNext() const {
    for (std::size_t i = std::max(stackIndex, 0); i < stack.size(); ++i)
        if (stack[i].valid) return true;
    return false;
}

void Deck::backAllCardsAnimation(const float& speed, std::vector<CardSprite*>& sprites) {
    if (sprites.empty()) {
        animeEnd();
        return;
    }
    const int n = static_cast<int>(sprites.size());
    // From the oldest (k = 0, the last element) to the newest (k = n - 1, the first element).
    for (int k = 0; k < n; ++k) {
        CardSprite* sprite = sprites[n - 1 - k];
        const bool newest = k == n - 1;
        std::vector<felt::TimedAction*> steps;
        // The starts are staggered: with 24 cards the newest waits 23 * 0.006 = 0.138 seconds.
        steps.push_back(felt::DelayTime::create(k * kRecycleStagger));
        // Raised when the card's own delay is over: of three cards the oldest gets 1 and the
        // newest 3, so later cards travel above earlier ones.
        steps.push_back(felt::CallFunc::create([sprite, k] { sprite->setLocalZOrder(k + 1); }));
        if (cardFlip) steps.push_back(sprite->getOpenAction(false, true));
        steps.push_back(felt::MoveTo::create(speed, pos1));
        steps.push_back(felt::CallFunc::create([this, sprite, newest] {
            sprite->removeFromParent();
            // The newest card has the longest delay and otherwise the same steps as the rest, so
            // it arrives last and reports once for all of them.
            if (newest) animeEnd();
        }));
        sprite->runAction(felt::Sequence::create(steps));
    }
    // Gives back the hold taken in draw; a caller that passes its own list must have retained each
    // sprite.
    for (CardSprite* sprite : sprites) sprite->release();
    sprites.clear();
}

// ----------------------------------------------------------------------------------------------
// Queries and removal
// ----------------------------------------------------------------------------------------------

CardSprite* Deck::getTouchCard(const felt::Vec2& point) const {
    if (card1 && card1->getBoundingBox().containsPoint(point)) return card1;
    if (card2 && card2->getBoundingBox().containsPoint(point)) return card2;
    return nullptr;
}

// The played sprite stays on the layer; the deck only stops pointing at it. With waste A, B, C, D
// shown as D and C, playing C brings B to the second place, while playing D leaves the top place
// empty and C where it is.
int Deck::removeCard(CardSprite* sprite) {
    if (sprite && sprite == card1) {
        invalidCard(card1->getCard(), false);
        card1 = nullptr;
        return -1;
    }
    if (sprite && sprite == card2) {
        Card* older = invalidCard(card2->getCard(), true);
        card2 = older ? showCard(*older, pos2) : nullptr;
        return -3;
    }
    return -3;
}

Card* Deck::invalidCard(const Card* card, const bool& findPrevious) {
    if (!card) return nullptr;
    for (int i = static_cast<int>(stack.size()) - 1; i >= 0; --i) {
        if (!stack[i].card.isSame(*card)) continue;
        // An entry that is already invalid is not counted out twice. remain is not touched,
        // because a waste card left it when it was drawn.
        if (stack[i].valid) {
            stack[i].valid = false;
            --cardCount;
        }
        if (!findPrevious) return nullptr;
        for (int j = i - 1; j >= 0; --j)
            if (stack[j].valid) return &stack[j].card;
        return nullptr;
    }
    return nullptr;
}

// Passes the entries on both sides of the cursor, because waste cards come round again after a
// recycle. Suits play no part.
bool Deck::hasMoveable(const CheckGameOverInfo& info) const {
    std::vector<rules::StockEntry> entries;
    entries.reserve(stack.size());
    for (const _Info& entry : stack) entries.push_back({entry.card.number, entry.valid});
    return rules::hasMoveable(entries, info);
}

void Deck::removeAllCardsNoAnimation() {
    removeSprite(card1);
    removeSprite(card2);
}

// ----------------------------------------------------------------------------------------------
// Undo
// ----------------------------------------------------------------------------------------------

void Deck::undoAllCards(const float& speed, const bool& recycled) {
    // Reverses a recycle: the cursor returns to the end and remain to 0, the state in which draw
    // turns the waste back. The valid cards are gathered oldest first, the opposite of the order
    // draw uses.
    removeSprite(card1);
    removeSprite(card2);
    remain = 0;
    stackIndex = static_cast<int>(stack.size());
    std::vector<Card*> cards;
    for (_Info& entry : stack)
        if (entry.valid) cards.push_back(&entry.card);
    undoAllCardsAnimation(speed, recycled, cards);
}

void Deck::undoAllCardsAnimation(const float& speed, const bool& recycled, const std::vector<Card*>& cards) {
    const int n = static_cast<int>(cards.size());
    if (n == 0) {
        animeEnd();
        return;
    }
    for (int i = 0; i < n; ++i) {
        CardSprite* sprite = CardSprite::create(*cards[i]);
        if (!sprite) continue;
        sprite->setPosition(pos1);
        if (layer) layer->addChild(sprite);
        if (!cardFlip) sprite->openNoAnimation();

        std::vector<felt::TimedAction*> steps;
        steps.push_back(felt::DelayTime::create(i * kRecycleStagger));
        const bool newest = i == n - 1;
        // With five cards and `recycled`, card 4 becomes card1, card 3 becomes card2, and cards 0
        // to 2 slide over and remove themselves. Without it the top place had been empty, so card
        // 4 slides to the second place and card1 stays null.
        if (recycled && newest) {
            // The newest card turns over in place as the top waste card.
            if (cardFlip) steps.push_back(sprite->getOpenAction(true, true));
            steps.push_back(felt::CallFunc::create([this] { animeEnd(); }));
            card1 = sprite;
        } else {
            steps.push_back(felt::MoveTo::create(speed, pos2));
            if (cardFlip) steps.push_back(sprite->getOpenAction(true, true));
            if (recycled && i == n - 2) {
                card2 = sprite;
            } else if (!recycled && newest) {
                steps.push_back(felt::CallFunc::create([this] { animeEnd(); }));
                card2 = sprite;
            } else {
                steps.push_back(felt::RemoveSelf::create());
            }
        }
        sprite->runAction(felt::Sequence::create(steps));
    }
}

void Deck::undoDrawCard(const float& speed, const Card& card) {
    const int index = findEntry(card, static_cast<int>(stack.size()) - 1);
    // No entry matches, so there is no drawn card to return: the whole list counts as stock again.
    if (index < 0) {
        stackIndex = 0;
        remain = cardCount;
        return;
    }
    // The cursor goes back onto the card itself, so the next draw takes it again: drawn from entry
    // 7 with the cursor then at 8, it returns to 7. undoAnimation relies on this being set first.
    stackIndex = index;
    // A played entry is not among the cards in play, so it must not raise remain.
    if (!stack[index].valid) return;
    ++remain;
    undoAnimation(speed, card);
}

void Deck::undoAnimation(const float& speed, const Card&) {
    CardSprite* back = card1;   // R: the card going back to the stock
    CardSprite* slide = card2;  // L: the card that becomes the top waste card again
    if (slide) {
        // The card that lay under L before R was drawn comes back at the second place at once.
        card2 = nullptr;
        // Starts just below the card going back. With waste A, B, C and C returning, B is skipped
        // because it is the sliding card, and A is shown at the second place.
        for (int i = std::min(stackIndex, static_cast<int>(stack.size())) - 1; i >= 0; --i) {
            const _Info& entry = stack[i];
            if (!entry.valid || sameCard(back, entry.card) || sameCard(slide, entry.card)) continue;
            card2 = showCard(entry.card, pos2);
            break;
        }
    }
    if (back) {
        // Runs once the returning card is done with, and only then makes the sliding card the top
        // one. Without flipping, the returning card stays visible until the slide has covered it.
        auto afterBack = [this, back, slide, speed] {
            if (slide) {
                card1 = slide;
                if (cardFlip) {
                    slide->runAction(felt::Sequence::create(felt::MoveTo::create(speed, pos1),
                                                            felt::CallFunc::create([this] { animeEnd(); })));
                } else {
                    slide->runAction(felt::Sequence::create(felt::MoveTo::create(speed, pos1),
                                                            felt::CallFunc::create([this, back] {
                                                                back->removeFromParent();
                                                                animeEnd();
                                                            })));
                }
            } else {
                if (!cardFlip) back->removeFromParent();
                card1 = nullptr;
                if (callback) callback();
            }
        };
        if (cardFlip) {
            // Face down, gone, then the slide.
            back->runAction(felt::Sequence::create(back->getOpenAction(false, true), felt::CallFunc::create([back, afterBack] {
                                                       // The sprite is taken off the layer from within its
                                                       // own action, so it is retained until afterBack has
                                                       // finished.
                                                       back->retain();
                                                       back->removeFromParent();
                                                       afterBack();
                                                       back->release();
                                                   })));
        } else {
            back->runAction(felt::CallFunc::create(afterBack));
        }
        return;
    }
    if (slide) {
        // The top place is already empty, so the second card moves there without waiting for
        // another.
        card1 = slide;
        slide->runAction(
            felt::Sequence::create(felt::MoveTo::create(speed, pos1), felt::CallFunc::create([this] { animeEnd(); })));
    }
}

void Deck::undo(const float&, CardSprite* sprite, const bool& isTop) {
    if (!sprite) return;
    // The cursor equals the list's size once the stock is exhausted, so it is cut to the last
    // entry; an empty list gives -1 and ends here.
    const int start = std::min(stackIndex, static_cast<int>(stack.size()) - 1);
    if (start < 0) return;
    const int index = findEntry(*sprite->getCard(), start);
    if (index < 0) return;
    // Counted in again only when it was out of play, which keeps cardCount equal to the number of
    // valid entries.
    if (!stack[index].valid) {
        stack[index].valid = true;
        ++cardCount;
    }
    if (isTop) {
        // Also returns to the stock the card that the automatic draw after the play had turned up.
        stackIndex = index + 1;
        // If entry 5 was played and entry 6 then drawn, the cursor goes from 7 back to 6 and entry
        // 6 counts as undrawn again. Its sprite at the top place is removed below.
        remain = validEntriesAfter(index);
        sprite->setPosition(pos1);
        if (layer) layer->addChild(sprite);
        removeSprite(card1);
        card1 = sprite;
        animeEnd();
        return;
    }
    // Removes the older card that removeCard had brought up. Cursor and remain stay, since this
    // card was in the waste before it was played.
    removeSprite(card2);
    card2 = sprite;
    sprite->openNoAnimation();
    sprite->setPosition(pos2);
    if (layer) layer->addChild(sprite);
}

void Deck::undo(const float&, CardSprite* topSprite, CardSprite* secondSprite) {
    const int start = std::min(stackIndex, static_cast<int>(stack.size()) - 1);
    if (start < 0) return;
    int matched = 0;
    // Stops after two matches. With the top card at entry 9 and the second at 6, the first match
    // sets the cursor to 10 and the second changes only its flag, the count and the second place.
    for (int i = start; i >= 0 && matched < 2; --i) {
        _Info& entry = stack[i];
        const bool isTop = sameCard(topSprite, entry.card);
        // A null sprite matches nothing, so a missing half of the pair is passed over.
        if (!isTop && !sameCard(secondSprite, entry.card)) continue;
        ++matched;
        if (!entry.valid) {
            entry.valid = true;
            ++cardCount;
        }
        if (isTop) {
            stackIndex = i + 1;
            remain = validEntriesAfter(i);
            topSprite->setPosition(pos1);
            if (layer) layer->addChild(topSprite);
            removeSprite(card1);
            card1 = topSprite;
            animeEnd();
        } else {
            removeSprite(card2);
            card2 = secondSprite;
            secondSprite->openNoAnimation();
            secondSprite->setPosition(pos2);
            if (layer) layer->addChild(secondSprite);
        }
    }
}

// ----------------------------------------------------------------------------------------------
// Saved game
// ----------------------------------------------------------------------------------------------

void Deck::save(VariantMap& map, const char* key) const {
    VariantList entries;
    entries.reserve(stack.size());
    // Played entries are saved as well: the cursor is an index into the full list, and undo needs
    // them. cardCount is not written, because restore counts it from the flags.
    for (const _Info& entry : stack) {
        VariantMap cardMap;
        entry.card.getValueMap(cardMap);
        entries.emplace_back(VariantMap{{CARD_KEY, std::move(cardMap)}, {STACK_VALID_KEY, entry.valid}});
    }
    VariantMap record;
    record[STACK_KEY] = std::move(entries);
    record[STACK_INDEX_KEY] = stackIndex;
    record[STACK_REMAIN_KEY] = remain;
    if (card1) {
        VariantMap cardMap;
        card1->getValueMap(cardMap);
        record[CARD1_KEY] = std::move(cardMap);
    }
    if (card2) {
        VariantMap cardMap;
        card2->getValueMap(cardMap);
        record[CARD2_KEY] = std::move(cardMap);
    }
    map[key] = std::move(record);
}

bool Deck::restore(const VariantMap& map, const char* key) {
    // The deck is emptied first, so a refused record leaves it with no cards rather than with the
    // previous game.
    card1 = nullptr;
    card2 = nullptr;
    stack.clear();
    stackIndex = cardCount = remain = 0;

    auto found = map.find(key);
    if (found == map.end() || found->second.getType() != Variant::Type::MAP) return false;
    const VariantMap& record = found->second.asValueMap();
    auto entries = record.find(STACK_KEY);
    if (entries == record.end() || entries->second.getType() != Variant::Type::LIST) return false;

    // Entries are collected aside and the list is replaced only after the last check, so one
    // damaged entry never leaves a half-filled list.
    std::vector<_Info> restored;
    for (const Variant& value : entries->second.asValueVector()) {
        if (value.getType() != Variant::Type::MAP) return false;
        const VariantMap& entry = value.asValueMap();
        auto cardValue = entry.find(CARD_KEY);
        auto validValue = entry.find(STACK_VALID_KEY);
        if (cardValue == entry.end() || validValue == entry.end()) return false;
        std::optional<Card> card = cardFromRecord(cardValue->second);
        if (!card || validValue->second.getType() != Variant::Type::BOOLEAN) return false;
        restored.push_back({*card, validValue->second.asBool()});
    }
    auto index = record.find(STACK_INDEX_KEY), left = record.find(STACK_REMAIN_KEY);
    if (index == record.end() || left == record.end() || index->second.getType() != Variant::Type::INTEGER ||
        left->second.getType() != Variant::Type::INTEGER)
        return false;
    const int size = static_cast<int>(restored.size());
    const int cursor = index->second.asInt(), stockLeft = left->second.asInt();
    // A cursor equal to the size is valid: it means that the stock is exhausted.
    if (cursor < 0 || cursor > size || stockLeft < 0 || stockLeft > size) return false;

    std::optional<Card> top, under;
    // A missing shown card is normal, as its place may have been empty when saved; one that is
    // present but unreadable refuses the record.
    if (auto it = record.find(CARD1_KEY); it != record.end() && !(top = cardFromRecord(it->second))) return false;
    if (auto it = record.find(CARD2_KEY); it != record.end() && !(under = cardFromRecord(it->second))) return false;

    stack = std::move(restored);
    for (const _Info& entry : stack) cardCount += entry.valid ? 1 : 0;
    stackIndex = cursor;
    remain = stockLeft;
    if (top) card1 = showCard(*top, pos1);
    if (under) card2 = showCard(*under, pos2);
    return true;
}
