// Deals for the solver's tests: hand-made ones from a list of numbers (suits handed out in order, so
// no card repeats) and seeded shuffles.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "cards/Card.h"
#include "support/PackDeal.h"

namespace solvertest {

// 28 pyramid numbers (apex first, row by row, left to right) and 24 stock numbers in list order;
// every number must appear four times in all.
inline std::vector<Card> dealOf(const std::array<int, 28>& pyramid, const std::array<int, 24>& stock) {
    std::array<int, 14> used{};
    std::vector<Card> deal;
    auto add = [&](int number, Card::Status status) {
        EXPECT_LT(used[number], 4) << "a fifth " << number;
        Card card(number, static_cast<Card::Type>(used[number]++ % 4));
        card.status = status;
        deal.push_back(card);
    };
    for (int n : pyramid) add(n, Card::OPENED);
    for (int n : stock) add(n, Card::NOT_OPENED);
    return deal;
}

inline std::vector<Card> shuffledDeal(std::uint32_t seed) {
    std::vector<Card> deal = testsupport::pack();
    std::mt19937 rng(seed);
    std::shuffle(deal.begin(), deal.end(), rng);
    return testsupport::asDealt(std::move(deal));
}

// Every pyramid card pairs with a stock card, whatever is played first: four Kings and 1-6 on the
// table, 7-12 in the stock.
inline std::vector<Card> easyDeal() {
    return dealOf({13, 1, 2, 3, 4, 5, 6, 13, 1, 2, 3, 4, 5, 6, 13, 1, 2, 3, 4, 5, 6, 13, 1, 2, 3, 4, 5, 6},
                  {7, 8, 9, 10, 11, 12, 7, 8, 9, 10, 11, 12, 7, 8, 9, 10, 11, 12, 7, 8, 9, 10, 11, 12});
}

// Not one move from the start: the bottom row holds only Aces, 2s and 3s, and the stock holds no
// Queen, Jack, 10 or King (they are all higher up in the pyramid). Drawing through the stock and
// turning it back ends in the dead-end dialog.
inline std::vector<Card> stuckDeal() {
    return dealOf({10, 10, 10, 10, 11, 11, 11, 11, 12, 12, 12, 12, 13, 13, 13, 13, 4, 5, 6, 7, 8,  // rows 0-5
                   1,  1,  2,  2,  3,  3,  1},                                                     // row 6
                  {1, 2, 2, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 9});
}

}  // namespace solvertest
