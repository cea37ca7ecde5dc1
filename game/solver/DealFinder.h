// Shuffled deals that the solver has proven winnable, for "Winnable deals only". A deal is shuffled
// as the scene shuffles (a uniform pick among the cards left, the pack in its usual order), solved,
// and kept only when the answer is WINNABLE: unknown counts as lost, so every deal handed out is
// proven. Two deals in three are winnable and a solve takes about 10 µs, so a find costs a few
// solves. Any thread; one finder per thread.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "cards/Card.h"

namespace solver {

class DealFinder final {
public:
    // Shuffles seeded from the random device (as the game's own shuffle is).
    DealFinder();
    // Reproducible shuffles, for tests and benchmarks.
    explicit DealFinder(std::uint32_t seed);

    // 52 cards in deal order (the pyramid apex first, row by row, then the stock in order; pyramid
    // cards face up, stock cards face down) of a deal the solver proves winnable. Nothing when
    // `maxTries` shuffles in a row were not proven, which leaves the caller its ordinary shuffle.
    std::optional<std::vector<Card>> find(int maxTries = 200);
    // One shuffled deal, winnable or not.
    std::vector<Card> shuffle();

    // Shuffles tried by the last find (1 when the first was winnable).
    int lastTries() const { return tries; }

private:
    std::mt19937 engine;
    int tries = 0;
};

}  // namespace solver
