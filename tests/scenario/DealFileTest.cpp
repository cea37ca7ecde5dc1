/*
 * Checks the text form of a deal in both directions: single card names, a whole pack written and
 * read back, and texts that have to be refused. The tests build on the ordered pack from the test
 * support and on names(), which turns cards into the blank-separated entries the parser takes. A
 * refused text gives an empty card list, and its message carries the position of the first bad
 * entry.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "desktop/automation/DealFile.h"
#include "tests/support/PackDeal.h"

using automation::DealFile;

namespace {

using testsupport::pack;

// A blank follows every name, the last one too, so each card takes four characters; the refusal
// test drops exactly one card with substr(4).
std::string names(const std::vector<Card>& cards) {
    std::string out;
    for (const Card& card : cards) out += DealFile::cardName(card) + " ";
    return out;
}

TEST(DealFile, CardNamesAreTheFaceFrames) {
    const struct {
        const char* name;
        int number;
        Card::Type type;
    } good[] = {{"c01", 1, Card::CLUBS},
                {"d10", 10, Card::DIAMONDS},
                {"h07", 7, Card::HEARTS},
                {"s13", 13, Card::SPADES}};
    for (const auto& c : good) {
        const auto card = DealFile::cardFromName(c.name);
        ASSERT_TRUE(card) << c.name;
        EXPECT_EQ(card->number, c.number) << c.name;
        EXPECT_EQ(card->type, c.type) << c.name;
        EXPECT_EQ(DealFile::cardName(*card), c.name);
    }
    // The near misses cover too few or too many digits, numbers outside 1 to 13, an unknown or
    // upper-case suit, a letter among the digits and a trailing blank.
    for (const char* bad : {"", "c1", "c001", "c00", "c14", "x01", "C01", "c0a", "s13 "})
        EXPECT_FALSE(DealFile::cardFromName(bad)) << "'" << bad << "'";
    EXPECT_EQ(DealFile::cardName(Card()), "?");
}

TEST(DealFile, ReadsTheFormattedDealBack) {
    std::vector<Card> deal = pack();
    // Two swaps take the deal out of pack order, so a reader that merely returned the sorted pack
    // would fail.
    std::swap(deal[0], deal[51]);
    std::swap(deal[10], deal[30]);
    const std::string text = DealFile::format(deal);
    const DealFile::Result read = DealFile::parse(text);
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.cards.size(), 52u);
    for (std::size_t i = 0; i < 52; ++i) {
        EXPECT_TRUE(read.cards[i].isSame(deal[i])) << i;
        // As a shuffle deals them: the pyramid face up, the stock face down.
        EXPECT_EQ(read.cards[i].status, i < 28 ? Card::OPENED : Card::NOT_OPENED) << i;
    }

    // Comments (even naming cards), CRLF line ends and runs of blanks are not entries.
    const DealFile::Result loose = DealFile::parse("# c01 c02\r\n" + names(deal) + "  # s13\r\n");
    ASSERT_EQ(loose.error, "");
    EXPECT_TRUE(loose.cards[0].isSame(deal[0]));
}

TEST(DealFile, RefusesAnythingButThe52CardsNamingTheFirstBadEntry) {
    const std::string all = names(pack());
    const struct {
        std::string text;
        int line;
        const char* reason;
    } cases[] = {
        {"c01 c02\nc03 x04\n" + all, 2, "2: entry 4 'x04' is not a card name"},
        {"c01\n# two\nc01\n", 3, "3: entry 2 'c01' repeats entry 1 (line 1)"},
        {all.substr(4), 0, "the deal names 51 cards, not 52"},
        {all + "\nc01", 2, "2: entry 53 'c01': more than 52 cards"},
        {"", 0, "the deal names 0 cards, not 52"},
        {"c01,c02", 1, "1: entry 1 'c01,c02' is not a card name"},
    };
    for (const auto& c : cases) {
        const DealFile::Result result = DealFile::parse(c.text);
        EXPECT_TRUE(result.cards.empty()) << c.reason;
        EXPECT_EQ(result.errorLine, c.line) << c.reason;
        // rfind from position 0 matches only at the start, so the message may go on after the
        // reason.
        EXPECT_EQ(result.error.rfind(c.reason, 0), 0u) << result.error;
    }
}

TEST(DealFile, AMissingFileIsNamedInTheError) {
    const DealFile::Result result = DealFile::read("/nonexistent/deal.txt");
    EXPECT_TRUE(result.cards.empty());
    EXPECT_EQ(result.error.rfind("/nonexistent/deal.txt: cannot read", 0), 0u) << result.error;
}

}  // namespace
