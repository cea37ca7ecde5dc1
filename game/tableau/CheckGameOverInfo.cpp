/*
 * Adds and looks up card numbers as single bits, behind one range check that keeps every shift in
 * bounds.
 */
#include "tableau/CheckGameOverInfo.h"

namespace {
bool isCardNumber(int n) {
    return n >= 1 && n <= 13;
}
}  // namespace

void CheckGameOverInfo::setNumber(const int& n) {
    if (isCardNumber(n)) numbers = static_cast<std::uint16_t>(numbers | (1u << (n - 1)));
}

bool CheckGameOverInfo::hasNumber(const int& n) const {
    return isCardNumber(n) && (numbers & (1u << (n - 1))) != 0;
}
