/*
 * Holds the places of one row of cards, each with a sprite and a valid flag. The row is filled
 * card by card through initAdd or at once by restore, which reads what save wrote. Taking a card
 * off empties its place without removing it, so the indices stay steady and undo can put a sprite
 * back at the same index. An index outside the row is ignored, or answered with null or false.
 */
#include "tableau/ClomunCards.h"

#include "cards/CardSprite.h"

const char* const VALID_KEY = "valid";

namespace {

// Data starts with one reference owned by its creator; the row's RefPtr takes that one over.
felt::RefPtr<ClomunCards::Data> makeData(CardSprite* sprite, bool valid) {
    // The RefPtr adds its own reference, so release() must follow or the Data would never be
    // freed.
    felt::RefPtr<ClomunCards::Data> data(new ClomunCards::Data(sprite, valid));
    data->release();
    return data;
}

}  // namespace

ClomunCards::ClomunCards(const int& cardCount) : cardCount(cardCount) {
    // A negative count would turn into a huge size in the cast, hence the test.
    cards.reserve(cardCount > 0 ? static_cast<std::size_t>(cardCount) : 0);
}

void ClomunCards::initAdd(CardSprite* sprite) {
    cards.push_back(makeData(sprite, true));
}

void ClomunCards::setCardInValid(int index, const bool& invalid) {
    if (index < 0 || index >= size()) return;
    // The sprite is dropped whatever `invalid` says, so undo has to be handed it again.
    cards[index]->sprite = nullptr;
    cards[index]->valid = !invalid;
}

void ClomunCards::undo(CardSprite* sprite, int index) {
    if (index < 0 || index >= size()) return;
    cards[index]->sprite = sprite;
    cards[index]->valid = true;
}

void ClomunCards::setCardScale() const {
    for (int i = 0; i < cardCount && i < size(); ++i) {
        if (CardSprite* sprite = cards[i]->sprite) CardSprite::setScale(sprite);
    }
}

void ClomunCards::changeCardFaceType() const {
    for (int i = 0; i < cardCount && i < size(); ++i) {
        if (CardSprite* sprite = cards[i]->sprite) sprite->changeFaceType();
    }
}

CardSprite* ClomunCards::getSprite(int index) const {
    return index >= 0 && index < size() ? cards[index]->sprite : nullptr;
}

bool ClomunCards::isValid(int index) const {
    return index >= 0 && index < size() && cards[index]->valid;
}

std::optional<Card> ClomunCards::readCard(const VariantMap& map) {
    auto intIn = [&map](const char* key, int low, int high) -> std::optional<int> {
        auto found = map.find(key);
        if (found == map.end() || found->second.getType() != Variant::Type::INTEGER) return std::nullopt;
        int value = found->second.asInt();
        if (value < low || value > high) return std::nullopt;
        return value;
    };
    auto number = intIn(NUMBER_KEY, 1, 13);
    auto type = intIn(TYPE_KEY, Card::CLUBS, Card::SPADES);
    // The bounds rely on the order of the constants: a status added outside CLOSING to OPENED
    // would be refused.
    auto status = intIn(STATUS_KEY, Card::CLOSING, Card::OPENED);
    if (!number || !type || !status) return std::nullopt;
    Card card(*number, static_cast<Card::Type>(*type));
    card.status = *status;
    return card;
}

void ClomunCards::save(VariantMap& map, const char* key) const {
    VariantList places;
    places.reserve(cards.size());
    for (const auto& data : cards) {
        VariantMap place;
        if (data->sprite && data->valid) data->sprite->getValueMap(place);
        // An empty place is written with this flag alone, so the list keeps one entry per place
        // and restore finds each card at its old index.
        place[VALID_KEY] = data->sprite && data->valid;
        places.emplace_back(std::move(place));
    }
    map[key] = std::move(places);
}

bool ClomunCards::restore(const VariantMap& map, const char* key) {
    // The old row is gone from here on, so a failed restore leaves it empty.
    cards.clear();
    auto found = map.find(key);
    if (found == map.end() || found->second.getType() != Variant::Type::LIST) return false;
    const VariantList& places = found->second.asValueVector();
    if (static_cast<int>(places.size()) != cardCount) return false;
    for (const Variant& element : places) {
        if (element.getType() != Variant::Type::MAP) break;
        const VariantMap& place = element.asValueMap();
        auto valid = place.find(VALID_KEY);
        // A missing flag counts as an empty place, not as damage.
        if (valid == place.end() || !valid->second.asBool()) {
            cards.push_back(makeData(nullptr, false));
            continue;
        }
        std::optional<Card> card = readCard(place);
        CardSprite* sprite = card ? CardSprite::create(*card) : nullptr;
        if (!sprite) break;
        initAdd(sprite);
    }
    // Each break above leaves the row short, and this test turns that into a failure: with 5
    // places and a bad third one, size() is 2, and the two cards already made are dropped as well.
    if (size() != cardCount) {
        cards.clear();
        return false;
    }
    return true;
}
