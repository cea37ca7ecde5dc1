/*
 * Turns a card into a map of three integers and back, with the suit stored as its enum number, so
 * HEARTS is saved as 2.
 */
#include "cards/Card.h"

const char* const NUMBER_KEY = "num";
const char* const TYPE_KEY = "type";
const char* const STATUS_KEY = "status";

Card::Card(const VariantMap& map)
    : number(map.at(NUMBER_KEY).asInt()),
      type(static_cast<Card::Type>(map.at(TYPE_KEY).asInt())),
      status(map.at(STATUS_KEY).asInt()) {}

void Card::getValueMap(VariantMap& map) const {
    map.clear();
    map[NUMBER_KEY] = number;
    map[TYPE_KEY] = static_cast<int>(type);
    map[STATUS_KEY] = status;
}
