#include "solver/DailyDeal.h"

#include "solver/Position.h"
#include "solver/Solver.h"

namespace solver {

namespace {

// SplitMix64 (Steele, Lea and Flood): a fixed, well-mixed sequence from any 64-bit state.
class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, bound), by rejection of the top remainder.
    std::uint32_t below(std::uint32_t bound) {
        const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
        std::uint64_t value;
        do value = next();
        while (value >= limit);
        return static_cast<std::uint32_t>(value % bound);
    }

private:
    std::uint64_t state_;
};

// A constant of this game mixed into every seed, so its days are not another program's.
constexpr std::uint64_t kSalt = 0x7461766F6C696E38ull;  // "tavolin8"

// Enough for any deal: random deals need a few thousand positions. A cap keeps the answer fixed.
constexpr std::uint64_t kNodesPerDeal = 2'000'000;

}  // namespace

std::vector<Card> dailyShuffle(const CalendarDay& day, int attempt) {
    SplitMix64 seeds(kSalt ^ static_cast<std::uint64_t>(day.dayNumber()));
    std::uint64_t seed = seeds.next();
    for (int i = 0; i < attempt; ++i) seed = seeds.next();
    SplitMix64 random(seed);

    std::vector<Card> pack;
    pack.reserve(52);
    for (int suit = Card::CLUBS; suit <= Card::SPADES; ++suit)
        for (int number = 1; number <= 13; ++number) pack.emplace_back(number, static_cast<Card::Type>(suit));
    std::vector<Card> deal;
    deal.reserve(52);
    while (!pack.empty()) {
        const auto at = pack.begin() + random.below(static_cast<std::uint32_t>(pack.size()));
        Card card = *at;
        pack.erase(at);
        card.status = deal.size() < PLACES ? Card::OPENED : Card::NOT_OPENED;
        deal.push_back(card);
    }
    return deal;
}

std::optional<DailyDeal> dailyDeal(const CalendarDay& day) {
    Limits limits;
    limits.maxNodes = kNodesPerDeal;
    limits.wantLine = false;
    for (int attempt = 0; attempt < DAILY_MAX_ATTEMPTS; ++attempt) {
        std::vector<Card> deal = dailyShuffle(day, attempt);
        const std::optional<Position> position = Position::fromDeal(deal);
        if (position && solve(*position, limits).verdict == Verdict::WINNABLE) return DailyDeal{std::move(deal), attempt};
    }
    return std::nullopt;
}

}  // namespace solver
