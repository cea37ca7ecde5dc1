/*
 * Checks that a card written into a map and rebuilt from it keeps its number, type and status, and
 * that identity compares two cards without their status.
 */
#include "cards/Card.h"

#include <gtest/gtest.h>

TEST(Card, ConstructorsAndMapRoundTrip) {
    Card none;
    EXPECT_EQ(none.number, -1);
    EXPECT_EQ(none.type, Card::NONE);
    EXPECT_EQ(none.status, Card::NOT_OPENED);

    Card five(5, Card::HEARTS);
    EXPECT_EQ(five.status, Card::NOT_OPENED);

    for (int status = 0; status <= 3; ++status) {
        Card card(12, Card::SPADES);
        card.status = status;
        VariantMap map{{"other", 1}};
        card.getValueMap(map);
        // One entry was there before, so the three fields travel in two new ones.
        EXPECT_EQ(map.size(), 3u);
        Card back(map);
        EXPECT_EQ(back.number, 12);
        EXPECT_EQ(back.type, Card::SPADES);
        EXPECT_EQ(back.status, status);
    }
}

TEST(Card, IdentityIgnoresStatus) {
    Card a(7, Card::CLUBS), b(7, Card::CLUBS), c(7, Card::DIAMONDS);
    b.status = Card::OPENED;
    EXPECT_TRUE(a.isSame(b));
    EXPECT_FALSE(a.isSame(c));
}
