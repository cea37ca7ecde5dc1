/*
 * Converts an ordered pack to a fixed-length code and back through one large whole number.
 * encode() turns each card into its place among the cards not yet dealt, folds those places into
 * the number and writes it in base 58 with a check character; decode() tests the text, then undoes
 * these steps in reverse. Both must agree on the card order of cardIndex(), the alphabet and the
 * check weights, or codes already given out would name other deals or be refused.
 */
#include "store/DealCode.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kCards = 52;
constexpr int kPyramid = 28;
constexpr std::uint32_t kBase = 58;

// 52! < 2^226: eight 32-bit limbs, least significant first.
using Number = std::array<std::uint32_t, 8>;

// The 64-bit sum cannot overflow even with a full limb, factor and carry. A carry out of the top
// limb would be lost, which does not arise here: 39 base-58 digits stay below 2^229.
void multiplyAdd(Number& n, std::uint32_t factor, std::uint32_t add) {
    std::uint64_t carry = add;
    for (std::uint32_t& limb : n) {
        const std::uint64_t value = static_cast<std::uint64_t>(limb) * factor + carry;
        limb = static_cast<std::uint32_t>(value);
        carry = value >> 32;
    }
}

// Divides in place; answers the remainder.
std::uint32_t divide(Number& n, std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    // Starts at the top limb, as in long division; the remainder stays below the divisor, so each
    // quotient fits its limb again.
    for (std::size_t i = n.size(); i-- > 0;) {
        const std::uint64_t value = (remainder << 32) | n[i];
        n[i] = static_cast<std::uint32_t>(value / divisor);
        remainder = value % divisor;
    }
    return static_cast<std::uint32_t>(remainder);
}

bool isZero(const Number& n) {
    for (std::uint32_t limb : n)
        if (limb) return false;
    return true;
}

int cardIndex(const Card& card) {
    if (card.type < Card::CLUBS || card.type > Card::SPADES || card.number < 1 || card.number > 13) return -1;
    return static_cast<int>(card.type) * 13 + card.number - 1;
}

int digitValue(char c) {
    const char* at = std::strchr(DealCode::ALPHABET, c);
    // strchr() also finds the terminating null, so a null character is ruled out separately. '1'
    // gives 0 and 'z' 57.
    return c && at ? static_cast<int>(at - DealCode::ALPHABET) : -1;
}

// Weights 1, 3, ..., 27 over and over: each is a unit modulo 58 (odd, not 29), so changing any one
// digit changes the sum; neighbours always have different weights, so swapping them changes it too
// unless the two digits differ by exactly 29.
char checkCharacter(std::string_view digits) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < digits.size(); ++i)
        sum += (1 + 2 * static_cast<unsigned>(i % 14)) * static_cast<unsigned>(digitValue(digits[i]));
    // The digits must have passed digitValue() already. "23" has values 1 and 2: 1 * 1 + 3 * 2 = 7
    // gives '8', while "32" gives 5 and '6'.
    return DealCode::ALPHABET[sum % kBase];
}

std::string_view trimmed(std::string_view text) {
    const char* blanks = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

}  // namespace

std::string DealCode::encode(const std::vector<Card>& deal) {
    if (deal.size() != kCards) return {};
    std::array<bool, kCards> used{};
    Number rank{};
    // Mixed radix: at place i the digit is the number of cards still unused that sort before the card.
    for (int i = 0; i < kCards; ++i) {
        const int index = cardIndex(deal[i]);
        if (index < 0 || used[index]) return {};
        std::uint32_t smaller = 0;
        // If the first two cards have indices 3 and 5, their digits are 3 and 4, as card 3 is used
        // by then.
        for (int k = 0; k < index; ++k) smaller += used[k] ? 0 : 1;
        used[index] = true;
        multiplyAdd(rank, static_cast<std::uint32_t>(kCards - i), smaller);
    }
    std::string code(DIGITS, ALPHABET[0]);
    // Remainders come out lowest digit first, so the code fills from its end; a small number keeps
    // leading '1's.
    for (std::size_t i = DIGITS; i-- > 0;) code[i] = ALPHABET[divide(rank, kBase)];
    code.push_back(checkCharacter(code));
    return code;
}

DealCode::Decoded DealCode::decode(std::string_view text) {
    Decoded result;
    const std::string_view code = trimmed(text);
    if (code.size() != LENGTH) {
        result.error = Error::LENGTH;
        return result;
    }
    for (std::size_t i = 0; i < code.size(); ++i)
        if (digitValue(code[i]) < 0) {
            result.error = Error::CHARACTER;
            result.position = i;
            return result;
        }
    const std::string_view digits = code.substr(0, DIGITS);
    if (checkCharacter(digits) != code[DIGITS]) {
        result.error = Error::CHECK;
        return result;
    }
    Number rank{};
    for (char c : digits) multiplyAdd(rank, kBase, static_cast<std::uint32_t>(digitValue(c)));

    // Digits of the mixed radix, last place first; what is left over must be nothing.
    std::array<std::uint32_t, kCards> smaller{};
    // Mirrors encode(): the last place was folded in with factor 1 and the first with 52, so the
    // divisors run from 1 up to 52.
    for (int i = kCards; i-- > 0;) smaller[i] = divide(rank, static_cast<std::uint32_t>(kCards - i));
    if (!isZero(rank)) {
        result.error = Error::RANGE;
        return result;
    }
    std::array<bool, kCards> used{};
    result.deal.reserve(kCards);
    for (int i = 0; i < kCards; ++i) {
        std::uint32_t skip = smaller[i];
        int index = 0;
        // Passes over as many unused cards as the digit says: digits 3 and 4 give indices 3 and
        // then 5. The digit at place i is below 52 - i, the number of unused cards, so the search
        // ends inside the pack.
        for (;; ++index) {
            if (used[index]) continue;
            if (skip == 0) break;
            --skip;
        }
        used[index] = true;
        Card card(index % 13 + 1, static_cast<Card::Type>(index / 13));
        card.status = i < kPyramid ? Card::OPENED : Card::NOT_OPENED;
        result.deal.push_back(card);
    }
    return result;
}

std::string DealCode::describe(const Decoded& decoded) {
    switch (decoded.error) {
        case Error::NONE:
            return "";
        case Error::LENGTH:
            return "a deal code has " + std::to_string(LENGTH) + " characters";
        case Error::CHARACTER:
            return "character " + std::to_string(decoded.position + 1) + " is not one of a deal code's";
        case Error::CHECK:
            return "the check character does not match (a mistyped code?)";
        case Error::RANGE:
            return "the code is beyond the last deal";
    }
    return "";
}
