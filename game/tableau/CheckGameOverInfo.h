// The set of card numbers (1-13) uncovered on the tableau, for the dead-end test: bit n - 1 stands for
// number n. Owned by the game scene and cleared at the start of every test.
#pragma once

#include <cstdint>

class CheckGameOverInfo {
public:
    CheckGameOverInfo() = default;
    virtual ~CheckGameOverInfo() = default;

    void clear() { numbers = 0; }
    // Numbers outside 1-13 are ignored: they are no card.
    void setNumber(const int& n);
    // False for every number never added, in particular for 0, negatives and numbers above 13.
    bool hasNumber(const int& n) const;
    // A King is always playable; any other card needs its partner 13 - n in the set.
    bool isMoveable(const int& n) const { return n == 13 || hasNumber(13 - n); }

private:
    std::uint16_t numbers = 0;
};
