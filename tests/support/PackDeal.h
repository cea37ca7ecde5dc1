// The pack in order for tests, as cards and as a fixed deal: nothing random, every card where the
// order puts it.
#pragma once

#include <cstddef>
#include <vector>

#include "cards/Card.h"

namespace testsupport {

// The 52 cards in order: clubs 1-13, diamonds, hearts, spades (status as a new Card has it).
inline std::vector<Card> pack() {
    std::vector<Card> cards;
    for (int suit = Card::CLUBS; suit <= Card::SPADES; ++suit)
        for (int number = 1; number <= 13; ++number)
            cards.emplace_back(number, static_cast<Card::Type>(suit));
    return cards;
}

// The cards of a deal face up in the pyramid (the first 28) and face down in the stock.
inline std::vector<Card> asDealt(std::vector<Card> deal) {
    for (std::size_t i = 0; i < deal.size(); ++i) deal[i].status = i < 28 ? Card::OPENED : Card::NOT_OPENED;
    return deal;
}

// The pack in order as a deal: the pyramid gets c01 ... h02 (row 6 is d09 d10 d11 d12 d13 h01 h02),
// the stock h03 ... s13 in that order.
inline std::vector<Card> packDeal() {
    return asDealt(pack());
}

}  // namespace testsupport
