// One action of the player in a winning line, as the scene receives it: the draw button, a King
// tapped alone, or a pair of open cards. Open cards are named by where they lie at that moment: a
// tableau place (x, y) or one of the two shown waste places.
#pragma once

#include <ostream>

namespace solver {

struct Spot {
    enum Kind : int { TABLEAU = 0, TOP = 1, UNDER = 2 };
    Kind kind = TABLEAU;
    int x = 0;  // tableau place (x, y); unused for the waste places
    int y = 0;

    static Spot tableau(int x, int y) { return {TABLEAU, x, y}; }
    static Spot top() { return {TOP, 0, 0}; }
    static Spot under() { return {UNDER, 0, 0}; }
    bool operator==(const Spot& other) const {
        return kind == other.kind && (kind != TABLEAU || (x == other.x && y == other.y));
    }
};

struct Step {
    enum Kind : int {
        DRAW = 0,  // the draw button: the next stock card, or the waste turned back when the stock is empty
        KING = 1,  // the King at `first`, alone
        PAIR = 2,  // `first` and `second`, adding up to 13
    };
    Kind kind = DRAW;
    Spot first;
    Spot second;

    static Step draw() { return {DRAW, {}, {}}; }
    static Step king(Spot at) { return {KING, at, {}}; }
    static Step pair(Spot a, Spot b) { return {PAIR, a, b}; }
    bool operator==(const Step& other) const {
        return kind == other.kind && (kind == DRAW || first == other.first) &&
               (kind != PAIR || second == other.second);
    }
};

// "draw", "king (3,6)", "pair (2,6)+top": for test failures and logs.
inline std::ostream& operator<<(std::ostream& os, const Spot& spot) {
    switch (spot.kind) {
        case Spot::TOP:
            return os << "top";
        case Spot::UNDER:
            return os << "under";
        case Spot::TABLEAU:
            break;
    }
    return os << '(' << spot.x << ',' << spot.y << ')';
}

inline std::ostream& operator<<(std::ostream& os, const Step& step) {
    switch (step.kind) {
        case Step::DRAW:
            return os << "draw";
        case Step::KING:
            return os << "king " << step.first;
        case Step::PAIR:
            break;
    }
    return os << "pair " << step.first << '+' << step.second;
}

}  // namespace solver
