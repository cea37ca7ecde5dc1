// The pack in order as a fixed deal for tests: nothing random, every card where the order puts it.
#pragma once

#include <cstddef>
#include <vector>

#include "cards/Card.h"

namespace testsupport {

// The pack in order (clubs 1-13, diamonds, hearts, spades) as a deal: the pyramid gets c01 ... h02
// (row 6 is d09 d10 d11 d12 d13 h01 h02) face up, the stock h03 ... s13 in that order face down.
inline std::vector<Card> packDeal() {
    std::vector<Card> deal;
    for (int suit = 0; suit < 4; ++suit)
        for (int number = 1; number <= 13; ++number) deal.emplace_back(number, static_cast<Card::Type>(suit));
    for (std::size_t i = 0; i < deal.size(); ++i) deal[i].status = i < 28 ? Card::OPENED : Card::NOT_OPENED;
    return deal;
}

}  // namespace testsupport
