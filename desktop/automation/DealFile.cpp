/*
 * Turns the text of a deal file into 52 cards, and a deal back into text. read loads the bytes and
 * hands them to parse, which splits them into names, has cardFromName check each one and stops at
 * the first error; read then puts the path in front of the message. format goes the other way
 * through cardName and writes its headings as comments, so parse accepts the text of a complete
 * deal again.
 */
#include "desktop/automation/DealFile.h"

#include <array>
#include <cstdio>

#include "desktop/automation/TerminalText.h"
#include "felt/io/FileService.h"

namespace automation {

namespace {

// The index is the Card::Type value in both directions, so the letters must stay in the order of
// that enum.
constexpr char kSuitLetters[] = {'c', 'd', 'h', 's'};

}  // namespace

std::optional<Card> DealFile::cardFromName(std::string_view name) {
    if (name.size() != 3) return std::nullopt;
    int suit = -1;
    for (int i = 0; i < 4; ++i)
        if (name[0] == kSuitLetters[i]) suit = i;
    if (suit < 0 || name[1] < '0' || name[1] > '9' || name[2] < '0' || name[2] > '9') return std::nullopt;
    // "h07" gives suit 2 and 0 * 10 + 7 = 7. Both digits are required: "h7" already failed on its
    // length, while "h00" and "h14" fail on the range below.
    const int number = (name[1] - '0') * 10 + (name[2] - '0');
    if (number < 1 || number > 13) return std::nullopt;
    return Card(number, static_cast<Card::Type>(suit));
}

std::string DealFile::cardName(const Card& card) {
    // The check also keeps the table index in range and the number at two digits, so letter,
    // digits and terminator fit the four bytes below.
    if (card.number < 1 || card.number > 13 || card.type < Card::CLUBS || card.type > Card::SPADES)
        return "?";
    char name[4];
    std::snprintf(name, sizeof name, "%c%02d", kSuitLetters[card.type], card.number);
    return name;
}

DealFile::Result DealFile::parse(std::string_view text) {
    Result result;
    // Where each card was named first (entry number, line), to name both ends of a repetition.
    std::array<std::pair<int, int>, 52> seen{};
    int line = 1;
    std::size_t i = 0;
    auto fail = [&](int atLine, std::string reason) {
        result.cards.clear();
        result.errorLine = atLine;
        result.error = atLine > 0 ? std::to_string(atLine) + ": " + reason : reason;
        return result;
    };
    // A comment is skipped up to its newline but not past it, so the first branch still counts
    // that line.
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
        } else if (c == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else {
            const std::size_t start = i;
            // `#` ends a name as well, so "c01#apex" is the card c01 followed by a comment.
            while (i < text.size() && text[i] != '#' && text[i] != '\n' && text[i] != ' ' &&
                   text[i] != '\t' && text[i] != '\r' && text[i] != '\f' && text[i] != '\v')
                ++i;
            const std::string_view name = text.substr(start, i - start);
            const int entry = static_cast<int>(result.cards.size()) + 1;
            // Tested before the name is looked at, so a 53rd entry is reported as one too many
            // even when it is no card name.
            if (result.cards.size() == kCards)
                return fail(line, "entry " + std::to_string(entry) + " " + inQuotes(name) +
                                      ": more than 52 cards (a deal names each card once)");
            const std::optional<Card> card = cardFromName(name);
            if (!card)
                return fail(line, "entry " + std::to_string(entry) + " " + inQuotes(name) +
                                      " is not a card name (c01 ... c13, d01 ..., h01 ..., s01 ... s13)");
            // One slot for each card: h07 is 2 * 13 + 7 - 1 = 32. Entries count from 1, so a
            // stored 0 means not seen yet.
            auto& first = seen[card->type * 13 + card->number - 1];
            if (first.first != 0)
                return fail(line, "entry " + std::to_string(entry) + " " + inQuotes(name) + " repeats entry " +
                                      std::to_string(first.first) + " (line " + std::to_string(first.second) +
                                      ")");
            first = {entry, line};
            result.cards.push_back(*card);
        }
    }
    // Repeats were refused above, so a count of 52 means that each card is there exactly once.
    if (result.cards.size() != kCards)
        return fail(0, "the deal names " + std::to_string(result.cards.size()) + " cards, not 52");
    // As a shuffled deal records them: the game keeps these statuses (the clear display's falling
    // cards, the saved game's deal).
    for (std::size_t k = 0; k < kCards; ++k)
        result.cards[k].status = k < 28 ? Card::OPENED : Card::NOT_OPENED;
    return result;
}

DealFile::Result DealFile::read(const std::string& path) {
    Result result;
    const std::optional<std::string> text = felt::FileService::readBytes(path, kMaxBytes);
    if (!text) {
        result.error = printable(path) + ": cannot read the deal file (missing, not a regular file, or over 64 KiB)";
        return result;
    }
    result = parse(*text);
    // parse's message already starts with the line if there is one, giving "FILE:3: reason";
    // otherwise the added space gives "FILE: reason".
    if (!result.error.empty())
        result.error = printable(path) + ":" + (result.errorLine > 0 ? "" : " ") + result.error;
    return result;
}

std::string DealFile::format(const std::vector<Card>& deal) {
    std::string out = "# pyramid, apex first, then each row left to right\n";
    std::size_t next = 0;
    // Rows of 1 to 7 cards make the 28 of the pyramid. The tests on `next` let a shorter deal end
    // early without reading past its end.
    for (int row = 0; row < 7 && next < deal.size(); ++row) {
        for (int place = 0; place <= row && next < deal.size(); ++place) {
            if (place > 0) out += ' ';
            out += cardName(deal[next++]);
        }
        out += '\n';
    }
    out += "# stock, in the order added\n";
    for (std::size_t k = 0; next < deal.size(); ++k) {
        out += cardName(deal[next++]);
        // Breaks after each sixth card and after the last one, so a stock that does not fill its
        // line still ends with a newline.
        out += (k % 6 == 5 || next == deal.size()) ? '\n' : ' ';
    }
    return out;
}

}  // namespace automation
