#include "solver/Solver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>

#include "tableau/Rules.h"

namespace solver {

namespace {

// Places comparable with k: the cards covering it, directly or through others (they must go before
// it can be played), and the cards it covers (they cannot be played before it). None of them can
// ever be its partner.
constexpr std::array<std::uint32_t, PLACES> makeCones() {
    std::array<std::uint32_t, PLACES> cones{};
    for (int k = 0; k < PLACES; ++k) {
        const int y = placeRow(k), x = placeX(k);
        for (int k2 = 0; k2 < PLACES; ++k2) {
            const int y2 = placeRow(k2), x2 = placeX(k2);
            const bool below = y2 > y && x2 >= x && x2 <= x + (y2 - y);
            const bool above = y2 < y && x2 <= x && x2 >= x - (y - y2);
            if (below || above) cones[k] |= 1u << k2;
        }
    }
    return cones;
}
constexpr std::array<std::uint32_t, PLACES> kCones = makeCones();

// The uncovered places among those still on the table: row by row, a place whose two covering
// places (the same x and x + 1 in the row below) are both gone.
inline std::uint32_t uncovered(std::uint32_t removed) {
    std::uint32_t out = 0;
    for (int y = 0; y < ROWS; ++y) {
        const int first = placeIndex(0, y);
        const std::uint32_t rowMask = (1u << (y + 1)) - 1;
        const std::uint32_t here = ~(removed >> first) & rowMask;
        std::uint32_t free = rowMask;
        if (y + 1 < ROWS) {
            const std::uint32_t below = removed >> placeIndex(0, y + 1);
            free = below & (below >> 1) & rowMask;
        }
        out |= (here & free) << first;
    }
    return out;
}

// Stock counts: 3 bits for each number 1-12 (Kings in the stock never matter).
inline int countOf(std::uint64_t counts, int n) {
    return static_cast<int>((counts >> (3 * (n - 1))) & 7u);
}
inline std::uint64_t countUnit(int n) {
    return std::uint64_t{1} << (3 * (n - 1));
}

// The positions already shown not to win. Open addressing over 64-bit keys; 0 marks an empty slot,
// so the key 0 is kept aside.
class LostSet {
public:
    LostSet() : slots(1024, 0) {}
    bool contains(std::uint64_t key) const {
        if (key == 0) return hasZero;
        for (std::size_t i = slotOf(key);; i = (i + 1) & (slots.size() - 1)) {
            if (slots[i] == key) return true;
            if (slots[i] == 0) return false;
        }
    }
    void insert(std::uint64_t key) {
        if (key == 0) {
            hasZero = true;
            return;
        }
        if (2 * (used + 1) > slots.size()) grow();
        place(key);
    }

private:
    std::size_t slotOf(std::uint64_t key) const {
        key ^= key >> 31;
        key *= 0x9e3779b97f4a7c15ull;
        key ^= key >> 29;
        return static_cast<std::size_t>(key) & (slots.size() - 1);
    }
    void place(std::uint64_t key) {
        for (std::size_t i = slotOf(key);; i = (i + 1) & (slots.size() - 1)) {
            if (slots[i] == key) return;
            if (slots[i] == 0) {
                slots[i] = key;
                ++used;
                return;
            }
        }
    }
    void grow() {
        std::vector<std::uint64_t> old(slots.size() * 2, 0);
        old.swap(slots);
        used = 0;
        for (std::uint64_t key : old)
            if (key != 0) place(key);
    }

    std::vector<std::uint64_t> slots;
    std::size_t used = 0;
    bool hasZero = false;
};

// One move of the abstract game: a King at place a; places a and b; place a with a stock card of
// number `number`.
struct Move {
    enum Kind : std::uint8_t { KING, TABLEAU_PAIR, STOCK_PAIR };
    Kind kind;
    std::int8_t a;
    std::int8_t b;
    std::int8_t number;
};

class Search {
public:
    Search(const Position& position, const Limits& limits) : limits(limits) {
        for (int k = 0; k < PLACES; ++k) {
            if (position.isRemoved(k)) continue;
            const int n = position.pyramid[k].number;
            if (n < 1 || n > 13) {
                badCard = true;
                continue;
            }
            numbers[k] = static_cast<std::int8_t>(n);
            byNumber[n] |= 1u << k;
        }
        for (std::size_t i = 0; i < position.stock.size(); ++i) {
            const int n = position.stock[i].number;
            if (((position.valid >> i) & 1u) && n >= 1 && n < 13 && countOf(rootCounts, n) < 7)
                rootCounts += countUnit(n);
        }
        rootRemoved = position.removed;
    }

    Verdict run() {
        if (badCard) return Verdict::UNKNOWN;
        if (won(rootRemoved, rootCounts)) return Verdict::WINNABLE;
        return aborted ? Verdict::UNKNOWN : Verdict::NOT_WINNABLE;
    }

    const std::vector<Move>& line() const { return moves; }
    std::uint64_t nodes = 0;
    bool cancelled = false;

private:
    std::uint32_t alive(int n, std::uint32_t removed) const { return byNumber[n] & ~removed; }

    // Fewer stock cards of a number than there are tableau cards they could take: the rest can
    // never be played, so they are dropped and positions that differ only there meet in `lost`.
    std::uint64_t capCounts(std::uint32_t removed, std::uint64_t counts) const {
        std::uint64_t out = 0;
        for (int n = 1; n <= 12; ++n) {
            const int usable = std::min(countOf(counts, n), std::popcount(alive(13 - n, removed)));
            out += countUnit(n) * static_cast<std::uint64_t>(usable);
        }
        return out;
    }

    // No win is left: some tableau card has no partner it could ever meet, or a pair of numbers
    // has more tableau cards on one side than partners on the other.
    bool dead(std::uint32_t removed, std::uint64_t counts) const {
        for (int n = 1; n <= 6; ++n) {
            const int m = 13 - n;
            const int an = std::popcount(alive(n, removed)), am = std::popcount(alive(m, removed));
            if (an > am + countOf(counts, m) || am > an + countOf(counts, n)) return true;
        }
        for (std::uint32_t left = ~removed & ALL_PLACES & ~byNumber[13]; left; left &= left - 1) {
            const int k = std::countr_zero(left);
            const int m = 13 - numbers[k];
            if (countOf(counts, m) == 0 && (alive(m, removed) & ~kCones[k]) == 0) return true;
        }
        return false;
    }

    bool shouldStop() {
        if (aborted) return true;
        if (nodes >= limits.maxNodes) aborted = true;
        if (limits.cancel && (nodes & 255) == 0 && limits.cancel->load(std::memory_order_relaxed)) {
            aborted = true;
            cancelled = true;
        }
        return aborted;
    }

    // Moves that never spoil a win are made at once: an uncovered King; two uncovered partners
    // that are the last tableau cards of their two numbers; a tableau card whose number has no
    // tableau partner left, with a stock partner when the stock holds one for every such card.
    void forced(std::uint32_t& removed, std::uint64_t& counts) {
        for (bool again = true; again;) {
            again = false;
            const std::uint32_t open = uncovered(removed);
            if (std::uint32_t kings = open & byNumber[13]) {
                for (; kings; kings &= kings - 1)
                    moves.push_back({Move::KING, static_cast<std::int8_t>(std::countr_zero(kings)), -1, 0});
                removed |= open & byNumber[13];
                again = true;
                continue;
            }
            for (std::uint32_t o = open; o && !again; o &= o - 1) {
                const int k = std::countr_zero(o);
                const int n = numbers[k], m = 13 - n;
                const std::uint32_t partners = alive(m, removed);
                const std::uint32_t sameNumber = alive(n, removed);
                if (partners == 0) {
                    if (countOf(counts, m) >= std::popcount(sameNumber)) {
                        moves.push_back(
                            {Move::STOCK_PAIR, static_cast<std::int8_t>(k), -1, static_cast<std::int8_t>(m)});
                        removed |= 1u << k;
                        counts -= countUnit(m);
                        again = true;
                    }
                } else if (sameNumber == (1u << k) && std::popcount(partners) == 1 && (partners & open)) {
                    const int k2 = std::countr_zero(partners);
                    moves.push_back(
                        {Move::TABLEAU_PAIR, static_cast<std::int8_t>(k), static_cast<std::int8_t>(k2), 0});
                    removed |= partners | (1u << k);
                    again = true;
                }
            }
        }
    }

    bool won(std::uint32_t removed, std::uint64_t counts) {
        const std::size_t mark = moves.size();
        forced(removed, counts);
        if (removed & 1u) return true;
        counts = capCounts(removed, counts);
        const std::uint64_t key = removed | (counts << PLACES);
        if (lost.contains(key) || shouldStop()) {
            moves.resize(mark);
            return false;
        }
        ++nodes;
        if (!dead(removed, counts)) {
            std::array<Move, 64> options;
            int count = 0;
            const std::uint32_t open = uncovered(removed);
            // Pairs inside the tableau first: they spend no stock card.
            for (std::uint32_t o = open; o; o &= o - 1) {
                const int k = std::countr_zero(o);
                for (std::uint32_t p = alive(13 - numbers[k], removed) & open & ~((2u << k) - 1); p;
                     p &= p - 1)
                    options[count++] = {Move::TABLEAU_PAIR, static_cast<std::int8_t>(k),
                                        static_cast<std::int8_t>(std::countr_zero(p)), 0};
            }
            for (std::uint32_t o = open; o; o &= o - 1) {
                const int k = std::countr_zero(o), m = 13 - numbers[k];
                if (countOf(counts, m) > 0)
                    options[count++] = {Move::STOCK_PAIR, static_cast<std::int8_t>(k), -1,
                                        static_cast<std::int8_t>(m)};
            }
            for (int i = 0; i < count; ++i) {
                const Move& move = options[i];
                moves.push_back(move);
                std::uint32_t nextRemoved = removed | (1u << move.a);
                std::uint64_t nextCounts = counts;
                if (move.kind == Move::TABLEAU_PAIR)
                    nextRemoved |= 1u << move.b;
                else
                    nextCounts -= countUnit(move.number);
                if (won(nextRemoved, nextCounts)) return true;
                moves.pop_back();
                if (aborted) break;
            }
        }
        if (!aborted) lost.insert(key);
        moves.resize(mark);
        return false;
    }

    const Limits& limits;
    std::array<std::int8_t, PLACES> numbers{};
    std::array<std::uint32_t, 14> byNumber{};  // alive-at-the-root places of each number
    std::uint32_t rootRemoved = 0;
    std::uint64_t rootCounts = 0;
    bool badCard = false;
    bool aborted = false;
    LostSet lost;
    std::vector<Move> moves;
};

Spot spotOf(int k) {
    return Spot::tableau(placeX(k), placeRow(k));
}

// Turns the abstract moves into the player's steps from `position`: a stock partner is drawn until
// it shows at either waste place. False when a step is refused (the line would not replay).
bool buildLine(Position position, const std::vector<Move>& moves, std::vector<Step>& line) {
    for (const Move& move : moves) {
        Step step;
        switch (move.kind) {
            case Move::KING:
                step = Step::king(spotOf(move.a));
                break;
            case Move::TABLEAU_PAIR:
                step = Step::pair(spotOf(move.a), spotOf(move.b));
                break;
            case Move::STOCK_PAIR: {
                // Two passes through the stock and a turn of the waste show every card in play.
                const int maxDraws = 2 * static_cast<int>(position.stock.size()) + 2;
                int draws = 0;
                auto shows = [&](int entry) {
                    return entry >= 0 && position.stock[entry].number == move.number;
                };
                while (!shows(position.top) && !shows(position.under)) {
                    if (++draws > maxDraws || !position.apply(Step::draw())) return false;
                    line.push_back(Step::draw());
                }
                step = Step::pair(spotOf(move.a), shows(position.top) ? Spot::top() : Spot::under());
                break;
            }
        }
        if (!position.apply(step)) return false;
        line.push_back(step);
    }
    return position.isCleared();
}

}  // namespace

Result solve(const Position& position, const Limits& limits) {
    Result result;
    if (position.isCleared()) {
        result.verdict = Verdict::WINNABLE;
        return result;
    }
    auto search = std::make_unique<Search>(position, limits);
    result.verdict = search->run();
    result.nodes = search->nodes;
    result.cancelled = search->cancelled;
    if (result.verdict == Verdict::WINNABLE && limits.wantLine &&
        !buildLine(position, search->line(), result.line)) {
        // Cannot happen while the search's moves are the game's; never claim a win it cannot show.
        result.verdict = Verdict::UNKNOWN;
        result.line.clear();
    }
    return result;
}

}  // namespace solver
