/*
 * Checks that the order of a full pack turns into a 40-character code and back without loss. Most
 * tests start from pack(), reorder or damage it, and pass the result through encode and decode.
 * encode answers an empty string for cards that are not a full pack, while decode reports an error
 * kind, with a position for a bad character, and leaves the deal empty. The last test alters one
 * valid code systematically to show which slips decode must notice.
 */
#include "store/DealCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "support/PackDeal.h"

namespace {

using testsupport::pack;

bool sameOrder(const std::vector<Card>& a, const std::vector<Card>& b) {
    // The four-iterator form of equal also compares the lengths, so a deal that is too short or
    // empty gives false and is not read past its end.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Card& x, const Card& y) { return x.isSame(y); });
}

}  // namespace

TEST(DealCode, TheFirstAndLastOrdersOfThePackHaveFixedCodes) {
    std::vector<Card> reversed = pack();
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(DealCode::encode(pack()), "1111111111111111111111111111111111111111");
    EXPECT_EQ(DealCode::encode(reversed), "8stgRMqC7Zq4yx9CXfyFLxPYtcPwW5zQELaYJJzP");
    // One past the last order (52!) is a well-formed code of no deal.
    EXPECT_EQ(DealCode::decode("8stgRMqC7Zq4yx9CXfyFLxPYtcPwW5zQELaYJK15").error, DealCode::Error::RANGE);
}

TEST(DealCode, ShufflesComeBackCardForCardWithADealsFaceStates) {
    // The fixed seed repeats the same 300 shuffles on each run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937 random(20240611);
    for (int round = 0; round < 300; ++round) {
        std::vector<Card> deal = pack();
        std::shuffle(deal.begin(), deal.end(), random);
        const std::string code = DealCode::encode(deal);
        ASSERT_EQ(code.size(), DealCode::LENGTH);
        const DealCode::Decoded decoded = DealCode::decode(code);
        ASSERT_EQ(decoded.error, DealCode::Error::NONE) << code;
        ASSERT_TRUE(sameOrder(decoded.deal, deal)) << code;
        // decode sets the face states by position: 0 to 27 are open and the remaining 24 are face
        // down.
        for (std::size_t i = 0; i < decoded.deal.size(); ++i)
            EXPECT_EQ(decoded.deal[i].status, i < 28 ? Card::OPENED : Card::NOT_OPENED);
    }
}

TEST(DealCode, OnlyTheFiftyTwoCardsOfThePackHaveACode) {
    std::vector<Card> short_ = pack();
    short_.pop_back();
    std::vector<Card> repeated = pack();
    // The pack still has 52 cards, so a check of the size alone would not refuse it.
    repeated[51] = repeated[0];
    std::vector<Card> foreign = pack();
    foreign[7] = Card(14, Card::HEARTS);
    std::vector<Card> noSuit = pack();
    noSuit[3].type = Card::NONE;
    for (const auto& deal : {short_, repeated, foreign, noSuit}) EXPECT_EQ(DealCode::encode(deal), "");
}

TEST(DealCode, MalformedTextIsRefusedWithItsReason) {
    const std::string good = "8stgRMqC7Zq4yx9CXfyFLxPYtcPwW5zQELaYJJzP";
    struct Case {
        std::string text;
        DealCode::Error error;
        std::size_t position;
    };
    // The replacement cases keep 40 bytes, so they pass the length check and reach the character
    // check. The two bytes of the UTF-8 letter stand in for two characters, and the first of them,
    // at 9, is reported.
    const Case cases[] = {
        {"", DealCode::Error::LENGTH, 0},
        {good.substr(1), DealCode::Error::LENGTH, 0},
        {good + "1", DealCode::Error::LENGTH, 0},
        {good.substr(0, 20) + " " + good.substr(21), DealCode::Error::CHARACTER, 20},
        {"0" + good.substr(1), DealCode::Error::CHARACTER, 0},
        {good.substr(0, 5) + "O" + good.substr(6), DealCode::Error::CHARACTER, 5},
        {good.substr(0, 39) + "l", DealCode::Error::CHARACTER, 39},
        {good.substr(0, 9) + "\xc3\xa9" + good.substr(11), DealCode::Error::CHARACTER, 9},
    };
    for (const Case& c : cases) {
        const DealCode::Decoded decoded = DealCode::decode(c.text);
        EXPECT_EQ(decoded.error, c.error) << c.text;
        EXPECT_TRUE(decoded.deal.empty()) << c.text;
        if (c.error == DealCode::Error::CHARACTER) {
            EXPECT_EQ(decoded.position, c.position) << c.text;
        }
        EXPECT_NE(DealCode::describe(decoded), "") << c.text;
    }
    // Blanks and line breaks around a pasted code are not part of it.
    EXPECT_EQ(DealCode::decode(" \t" + good + "\r\n").error, DealCode::Error::NONE);
}

TEST(DealCode, EveryMistypedCharacterAndNeighbourSwapIsCaught) {
    std::vector<Card> deal = pack();
    std::shuffle(deal.begin(), deal.end(), std::mt19937(7));
    const std::string code = DealCode::encode(deal);
    const std::string alphabet = DealCode::ALPHABET;
    for (std::size_t i = 0; i < code.size(); ++i)
        for (char c : alphabet) {
            if (c == code[i]) continue;
            std::string typo = code;
            typo[i] = c;
            // The kind of error is left open, as a changed character can also push the code past
            // the last order.
            EXPECT_NE(DealCode::decode(typo).error, DealCode::Error::NONE) << typo;
        }
    for (std::size_t i = 0; i + 1 < DealCode::DIGITS; ++i) {
        const auto a = alphabet.find(code[i]), b = alphabet.find(code[i + 1]);
        // Swapping equal characters changes nothing. The positions are unsigned, so the smaller is
        // taken from the larger to keep the difference from wrapping.
        if (a == b || (a > b ? a - b : b - a) == 29) continue;  // the one swap a single check cannot see
        std::string swapped = code;
        std::swap(swapped[i], swapped[i + 1]);
        EXPECT_NE(DealCode::decode(swapped).error, DealCode::Error::NONE) << swapped;
    }
}
