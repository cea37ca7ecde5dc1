// The deals the solver benchmarks measure: the pack shuffled by seeds 1, 2, ..., as many as
// TAVOLIN8_SOLVER_DEALS says (5000 by default).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "cards/Card.h"

namespace benchsupport {

inline std::vector<Card> shuffledDeal(std::uint32_t seed) {
    std::vector<Card> deal;
    for (int suit = Card::CLUBS; suit <= Card::SPADES; ++suit)
        for (int number = 1; number <= 13; ++number) deal.emplace_back(number, static_cast<Card::Type>(suit));
    std::mt19937 rng(seed);
    std::shuffle(deal.begin(), deal.end(), rng);
    return deal;
}

inline int solverDealCount() {
    const char* env = std::getenv("TAVOLIN8_SOLVER_DEALS");
    return env ? std::max(1, std::atoi(env)) : 5000;
}

}  // namespace benchsupport
