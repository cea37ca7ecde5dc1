// The deal of the day: one deal for each calendar day, drawn from the date alone and proven winnable
// by the solver, so that everyone who plays on the same day (by their own clock, in any time zone)
// gets the same cards, on any machine and build.
//
// The date gives a 64-bit seed; the seed drives a shuffle of the pack in its usual order made with
// this file's own generator (SplitMix64) and unbiased picks, so the cards do not depend on the
// standard library's distributions; the deal is solved and, when it is not proven winnable, the next
// seed of the same day is tried. Pure; any thread (a call costs a few solves, well under a
// millisecond each).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "cards/Card.h"
#include "store/CalendarDay.h"

namespace solver {

struct DailyDeal {
    // 52 cards in deal order (pyramid face up, then the stock face down).
    std::vector<Card> deal;
    int attempt = 0;  // 0-based: the seed of the day that gave the first winnable shuffle
};

// The deal of `day`. Nothing only when no shuffle of MAX_ATTEMPTS was proven winnable, which no day
// comes near (two shuffles in three are winnable).
std::optional<DailyDeal> dailyDeal(const CalendarDay& day);

// The shuffle of one seed of `day`, winnable or not (the first step above).
std::vector<Card> dailyShuffle(const CalendarDay& day, int attempt);

inline constexpr int DAILY_MAX_ATTEMPTS = 64;

}  // namespace solver
