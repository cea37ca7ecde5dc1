// A fixed deal: the 52 cards of a game in deal order, written as the face frame names without ".png"
// (c01 ... c13 clubs, d01 ... diamonds, h01 ... hearts, s01 ... s13 spades). Positions 1-28 are the
// pyramid (apex, then each row left to right), 29-52 the stock in the order added. Names are separated
// by white space; `#` starts a comment that runs to the end of the line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cards/Card.h"

namespace automation {

class DealFile {
public:
    static constexpr std::size_t kCards = 52;
    // A deal file is a short text; anything longer is refused unread.
    static constexpr std::size_t kMaxBytes = 64 * 1024;

    struct Result {
        std::vector<Card> cards;  // the deal, when `error` is empty
        std::string error;        // "LINE: reason" naming the first bad entry (no file name)
        int errorLine = 0;        // line of the first bad entry, 0 when the error is not on a line
    };

    // Reads the 52 names of `text`; the cards carry the statuses of a shuffled deal (the pyramid's
    // OPENED, the stock's NOT_OPENED). Refused: a name that is not a card, a card named twice, fewer
    // or more than 52 names.
    static Result parse(std::string_view text);
    // parse() of the file; `error` then reads "FILE:LINE: reason" (or "FILE: reason").
    static Result read(const std::string& path);

    // The card a name stands for ("h07" -> 7 of hearts, face up or down left to the caller).
    static std::optional<Card> cardFromName(std::string_view name);
    // The name of a card ("c01" ... "s13"); "?" for a card that is not one of the 52.
    static std::string cardName(const Card& card);
    // A deal as a file: the pyramid row by row, then the stock, four lines of six.
    static std::string format(const std::vector<Card>& deal);
};

}  // namespace automation
