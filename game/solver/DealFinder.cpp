#include "solver/DealFinder.h"

#include <array>

#include "solver/Position.h"
#include "solver/Solver.h"

namespace solver {

namespace {

// The node cap of one candidate: random deals need at most a few thousand positions, so a deal that
// needs more is simply skipped rather than holding up the new game.
constexpr std::uint64_t kNodesPerDeal = 200'000;

std::mt19937 seededFromDevice() {
    std::random_device device("/dev/urandom");
    std::array<std::uint32_t, 8> words{};
    for (auto& word : words) word = device();
    std::seed_seq seeds(words.begin(), words.end());
    return std::mt19937(seeds);
}

}  // namespace

DealFinder::DealFinder() : engine(seededFromDevice()) {}

DealFinder::DealFinder(std::uint32_t seed) : engine(seed) {}

std::vector<Card> DealFinder::shuffle() {
    std::vector<Card> pack;
    pack.reserve(52);
    for (int suit = Card::CLUBS; suit <= Card::SPADES; ++suit)
        for (int number = 1; number <= 13; ++number) pack.emplace_back(number, static_cast<Card::Type>(suit));
    std::vector<Card> deal;
    deal.reserve(52);
    while (!pack.empty()) {
        std::uniform_int_distribution<int> pick(0, static_cast<int>(pack.size()) - 1);
        const auto at = pack.begin() + pick(engine);
        Card card = *at;
        pack.erase(at);
        card.status = deal.size() < PLACES ? Card::OPENED : Card::NOT_OPENED;
        deal.push_back(card);
    }
    return deal;
}

std::optional<std::vector<Card>> DealFinder::find(int maxTries) {
    Limits limits;
    limits.maxNodes = kNodesPerDeal;
    limits.wantLine = false;
    for (tries = 1; tries <= maxTries; ++tries) {
        std::vector<Card> deal = shuffle();
        const std::optional<Position> position = Position::fromDeal(deal);
        if (position && solve(*position, limits).verdict == Verdict::WINNABLE) return deal;
    }
    tries = maxTries;
    return std::nullopt;
}

}  // namespace solver
