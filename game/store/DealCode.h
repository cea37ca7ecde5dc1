// A deal as a short text: the 52 cards' order written as its rank among all orders of the pack
// (0 ... 52! - 1, the Lehmer code) in base 58, 39 digits, then one check character — 40 characters.
// The digits are those of the Bitcoin base58 alphabet, which leaves out 0, O, I and l, so a code read
// aloud or typed by hand is not misread; the check character catches every single mistyped
// character and almost every swap of two neighbours.
//
// Card order as everywhere in the game: positions 1-28 the pyramid (apex, then each row left to
// right), 29-52 the stock in the order added. Pure functions, any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cards/Card.h"

class DealCode {
public:
    static constexpr std::size_t DIGITS = 39;
    static constexpr std::size_t LENGTH = DIGITS + 1;
    static constexpr const char* ALPHABET = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";

    enum class Error {
        NONE,
        LENGTH,     // not 40 characters (blanks around the code do not count)
        CHARACTER,  // a character that is not a base58 digit
        CHECK,      // the check character does not match: a mistyped code
        RANGE,      // the number is beyond the last order of the pack
    };

    struct Decoded {
        std::vector<Card> deal;  // the 52 cards when `error` is NONE, with a deal's face states
        Error error = Error::NONE;
        std::size_t position = 0;  // CHARACTER: the 0-based place of the bad character in the code
    };

    // The code of `deal`; empty when it is not the 52 distinct cards of the pack.
    static std::string encode(const std::vector<Card>& deal);
    // The deal of `text` (blanks and line breaks around it are ignored). The pyramid's cards come face
    // up and the stock's face down, as a shuffled deal leaves them.
    static Decoded decode(std::string_view text);
    // A one-line English reason for the launcher's message ("" for NONE).
    static std::string describe(const Decoded& decoded);
};
