// The exact solver: whether a position can still be won, with a winning line of Steps that replays
// through the scene (draws included), or "unknown" when the node cap was reached or the search was
// cancelled. Pure and synchronous; any thread (AsyncSolver runs it off the game thread).
//
// What can matter to winning: the tableau's places, and which cards are still in the stock or the
// waste. Nothing else does, because draws are free and unlimited. Drawing through the stock and
// turning the waste back shows every card in play as the top waste card in turn, without changing
// the tableau or the set of cards in play, so from any cursor and any two shown cards each stock
// card can be brought to the top and paired with an uncovered tableau card. And a move made only of
// stock and waste cards (a stock King, the two shown waste cards) never helps: the game is won by the
// tableau alone, and every tableau move that exists with fewer cards in play exists with more. So
// the search runs over (removed places, number of cards in play of each number), the cursor and the
// shown cards are used only to turn the found moves into the draws and taps of the line.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "solver/Position.h"
#include "solver/Step.h"

namespace solver {

struct Limits {
    // Positions expanded before the answer is UNKNOWN. Random deals and the positions of their games
    // need at most a few thousand.
    std::uint64_t maxNodes = 2'000'000;
    // Polled during the search; once it reads true the answer is UNKNOWN with `cancelled` set.
    const std::atomic<bool>* cancel = nullptr;
    // Also build the winning line (the draws and taps) when the position is winnable.
    bool wantLine = true;
};

enum class Verdict : int { WINNABLE = 0, NOT_WINNABLE = 1, UNKNOWN = 2 };

struct Result {
    Verdict verdict = Verdict::UNKNOWN;
    // When WINNABLE and asked for: the steps from the position to the taking of the apex. The
    // automatic draw after a move that used the top waste card is the game's and is not a step.
    std::vector<Step> line;
    std::uint64_t nodes = 0;  // positions expanded
    bool cancelled = false;
};

Result solve(const Position& position, const Limits& limits = {});

}  // namespace solver
