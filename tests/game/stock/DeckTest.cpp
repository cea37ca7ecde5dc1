#include "stock/Deck.h"

#include <gtest/gtest.h>

#include <memory>

#include "cards/CardSprite.h"
#include "game/cards/CardSceneFixture.h"
#include "tableau/CheckGameOverInfo.h"

namespace {

const felt::Vec2 kPos1{215, 289};
const felt::Vec2 kPos2{425, 289};

class DeckTest : public cardtest::CardSceneFixture {
protected:
    void SetUp() override {
        CardSceneFixture::SetUp();
        deck = std::make_unique<Deck>(layer, kPos1, kPos2);
        deck->setCallback([this] { ++callbacks; });
    }
    void TearDown() override {
        deck.reset();
        CardSceneFixture::TearDown();
    }

    // Cards 1..n of clubs, then diamonds: distinct and easy to name by index.
    static Card cardAt(int i) { return Card(i % 13 + 1, static_cast<Card::Type>(i / 13)); }

    void fill(int n = 24) {
        for (int i = 0; i < n; ++i) deck->add(cardAt(i));
    }

    // Draws and lets the animation end; answers the drawn card (or none for a recycle).
    const Card* drawSettled(bool* recycledOut = nullptr) {
        bool recycled = false;
        const Card* card = deck->draw(0.07f, recycled);
        settle();
        if (recycledOut) *recycledOut = recycled;
        return card;
    }

    static bool shows(const CardSprite* sprite, const Card& card) { return sprite && sprite->getCard()->isSame(card); }

    std::unique_ptr<Deck> deck;
    int callbacks = 0;
};

TEST_F(DeckTest, AWholePassOfDrawsThenARecycleWithoutLimit) {
    fill();
    deck->setCardFlip(false);
    for (int i = 0; i < 24; ++i) {
        const Card* card = drawSettled();
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(card->isSame(cardAt(i)));
        EXPECT_EQ(card->status, Card::NOT_OPENED);  // the record says face down; the sprite shows the face
        EXPECT_TRUE(shows(deck->getCard1(), cardAt(i)));
        EXPECT_EQ(deck->getCard1()->getPosition(), kPos1);
        if (i > 0) {
            EXPECT_TRUE(shows(deck->getCard2(), cardAt(i - 1)));
            EXPECT_EQ(deck->getCard2()->getPosition(), kPos2);
        }
        EXPECT_EQ(deck->getRemain(), 23 - i);
    }
    EXPECT_EQ(callbacks, 24);
    EXPECT_FALSE(deck->hasNext());

    bool recycled = false;
    EXPECT_EQ(drawSettled(&recycled), nullptr);
    EXPECT_TRUE(recycled);
    EXPECT_EQ(deck->getRemain(), 24);
    EXPECT_EQ(deck->getStackIndex(), 0);
    EXPECT_EQ(deck->getCard1(), nullptr);
    EXPECT_EQ(deck->getCard2(), nullptr);
    EXPECT_EQ(callbacks, 25);
    // The recycled waste draws again from the oldest card.
    EXPECT_TRUE(drawSettled()->isSame(cardAt(0)));
}

TEST_F(DeckTest, PlayingTheShownCards) {
    fill();
    deck->setCardFlip(false);
    for (int i = 0; i < 5; ++i) drawSettled();  // waste: 0 1 2 [3] [4]

    CardSprite* top = deck->getCard1();
    EXPECT_EQ(deck->removeCard(top), -1);
    EXPECT_EQ(deck->getCard1(), nullptr);
    EXPECT_TRUE(shows(deck->getCard2(), cardAt(3)));  // card2 stays where it is
    EXPECT_EQ(deck->getCardCount(), 23);

    // Playing card2 shows the next older waste cards one after the other, face up at pos2.
    for (int older : {2, 1, 0}) {
        EXPECT_EQ(deck->removeCard(deck->getCard2()), -3);
        ASSERT_TRUE(shows(deck->getCard2(), cardAt(older)));
        EXPECT_EQ(deck->getCard2()->getCard()->status, Card::OPENED);
        EXPECT_EQ(deck->getCard2()->getPosition(), kPos2);
    }
    EXPECT_EQ(deck->removeCard(deck->getCard2()), -3);
    EXPECT_EQ(deck->getCard2(), nullptr);
    EXPECT_EQ(deck->getCardCount(), 19);
    EXPECT_EQ(deck->removeCard(nullptr), -3);

    // A draw now shows the next stock card at pos1 and nothing moves to pos2.
    EXPECT_TRUE(drawSettled()->isSame(cardAt(5)));
    EXPECT_EQ(deck->getCard2(), nullptr);
}

TEST_F(DeckTest, RecycleAfterTheTopCardWasPlayedIsNotRecycled) {
    fill(3);
    deck->setCardFlip(false);
    for (int i = 0; i < 3; ++i) drawSettled();
    deck->removeCard(deck->getCard1());
    bool recycled = true;
    EXPECT_EQ(drawSettled(&recycled), nullptr);
    EXPECT_FALSE(recycled);
    EXPECT_EQ(deck->getRemain(), 2);
}

TEST_F(DeckTest, RecycleAnimationStartsWithTheOldestAndEndsWithTheNewest) {
    fill(10);
    deck->setCardFlip(true);
    for (int i = 0; i < 10; ++i) drawSettled();
    callbacks = 0;
    bool recycled = false;
    deck->draw(0.1f, recycled);
    // The newest card leaves 9 x 0.006 s after the oldest, turns face down (0.02 s) and slides for
    // 0.1 s: the callback comes once, after about 0.174 s.
    frames(10);  // 0.167 s
    EXPECT_EQ(callbacks, 0);
    frames(3);
    EXPECT_EQ(callbacks, 1);
    settle();
    EXPECT_EQ(callbacks, 1);
}

TEST_F(DeckTest, FirstDrawWithTheFlipTurnsTheCardOverBeforeTheCallback) {
    fill();
    deck->setCardFlip(true);
    bool recycled = false;
    deck->draw(0.07f, recycled);
    CardSprite* drawn = deck->getCard1();
    EXPECT_TRUE(showsBack(drawn));
    frames(1);  // 1/60 s < the 0.02 s first half
    EXPECT_EQ(drawn->getCard()->status, Card::OPENING);
    EXPECT_EQ(callbacks, 0);
    settle();
    EXPECT_EQ(drawn->getCard()->status, Card::OPENED);
    EXPECT_FALSE(showsBack(drawn));
    EXPECT_EQ(callbacks, 1);
}

TEST_F(DeckTest, TouchTestsTheTopCardFirst) {
    fill();
    deck->setCardFlip(false);
    drawSettled();
    drawSettled();
    EXPECT_EQ(deck->getTouchCard(kPos1), deck->getCard1());
    EXPECT_EQ(deck->getTouchCard(kPos2), deck->getCard2());
    EXPECT_EQ(deck->getTouchCard({10, 10}), nullptr);
    // Move the second card onto the first: a point inside both answers the top card.
    deck->getCard2()->setPosition(kPos1);
    EXPECT_EQ(deck->getTouchCard(kPos1), deck->getCard1());
}

TEST_F(DeckTest, UndoOfADrawShowsTheHiddenCardAndSlidesBack) {
    fill();
    deck->setCardFlip(true);
    for (int i = 0; i < 3; ++i) drawSettled();  // K = 0 hidden, L = 1 at pos2, R = 2 at pos1
    callbacks = 0;
    deck->undoDrawCard(0.07f, cardAt(2));
    EXPECT_TRUE(shows(deck->getCard2(), cardAt(0)));  // K at once
    EXPECT_EQ(deck->getRemain(), 22);
    settle();
    EXPECT_TRUE(shows(deck->getCard1(), cardAt(1)));
    EXPECT_EQ(deck->getCard1()->getPosition(), kPos1);
    EXPECT_EQ(callbacks, 1);
    int cardSprites = 0;
    for (felt::Node* child : layer->getChildren()) cardSprites += dynamic_cast<CardSprite*>(child) ? 1 : 0;
    EXPECT_EQ(cardSprites, 2);  // R is gone
    EXPECT_TRUE(drawSettled()->isSame(cardAt(2)));
}

TEST_F(DeckTest, UndoOfTheFirstDrawEmptiesTheWaste) {
    fill();
    for (bool flip : {true, false}) {
        deck->setCardFlip(flip);
        drawSettled();
        callbacks = 0;
        deck->undoDrawCard(0.07f, cardAt(0));
        settle();
        EXPECT_EQ(deck->getCard1(), nullptr);
        EXPECT_EQ(deck->getCard2(), nullptr);
        EXPECT_EQ(deck->getRemain(), 24);
        EXPECT_EQ(callbacks, 1);
    }
}

TEST_F(DeckTest, UndoOfARecycleRebuildsTheTwoPlaces) {
    for (bool topWasShown : {true, false}) {
        SCOPED_TRACE(topWasShown);
        deck = std::make_unique<Deck>(layer, kPos1, kPos2);
        deck->setCallback([this] { ++callbacks; });
        layer->removeAllChildren();
        for (int i = 0; i < 4; ++i) deck->add(cardAt(i));
        deck->setCardFlip(false);
        for (int i = 0; i < 4; ++i) drawSettled();
        if (!topWasShown) deck->removeCard(deck->getCard1());
        bool recycled = false;
        drawSettled(&recycled);
        ASSERT_EQ(recycled, topWasShown);

        callbacks = 0;
        deck->undoAllCards(0.07f, recycled);
        settle();
        EXPECT_EQ(callbacks, 1);
        EXPECT_EQ(deck->getRemain(), 0);
        EXPECT_EQ(deck->getStackIndex(), 4);
        if (topWasShown) {
            EXPECT_TRUE(shows(deck->getCard1(), cardAt(3)));
            EXPECT_TRUE(shows(deck->getCard2(), cardAt(2)));
        } else {
            EXPECT_EQ(deck->getCard1(), nullptr);
            EXPECT_TRUE(shows(deck->getCard2(), cardAt(2)));
        }
    }
}

TEST_F(DeckTest, UndoOfPlayedWasteCards) {
    fill();
    deck->setCardFlip(false);
    for (int i = 0; i < 4; ++i) drawSettled();  // 0 1 [2] [3]

    // The top card: back at pos1 at once, the cursor just after it, the callback at once.
    deck->removeCard(deck->getCard1());
    drawSettled();  // the scene's automatic draw brings 4
    callbacks = 0;
    CardSprite* top = CardSprite::create(cardAt(3));
    deck->undo(0.07f, top, true);
    EXPECT_EQ(deck->getCard1(), top);
    EXPECT_EQ(top->getPosition(), kPos1);
    EXPECT_EQ(deck->getStackIndex(), 4);
    EXPECT_EQ(deck->getRemain(), 20);  // 4 is in the stock again
    EXPECT_EQ(deck->getCardCount(), 24);
    EXPECT_EQ(callbacks, 1);

    // The second card: replaces what card2 shows, no callback.
    deck->removeCard(deck->getCard2());  // 2 goes, 1 is shown
    callbacks = 0;
    CardSprite* second = CardSprite::create(cardAt(2));
    deck->undo(0.07f, second, false);
    EXPECT_EQ(deck->getCard2(), second);
    EXPECT_EQ(second->getPosition(), kPos2);
    EXPECT_EQ(callbacks, 0);

    // Both together.
    deck->removeCard(deck->getCard1());
    deck->removeCard(deck->getCard2());
    CardSprite* a = CardSprite::create(cardAt(3));
    CardSprite* b = CardSprite::create(cardAt(2));
    deck->undo(0.07f, a, b);
    EXPECT_EQ(deck->getCard1(), a);
    EXPECT_EQ(deck->getCard2(), b);
    EXPECT_EQ(deck->getCardCount(), 24);
}

TEST_F(DeckTest, DeadEndHalfLooksAtValidEntriesOnly) {
    deck->add(Card(6, Card::CLUBS));
    deck->add(Card(13, Card::HEARTS));
    CheckGameOverInfo info;
    info.setNumber(7);
    EXPECT_TRUE(deck->hasMoveable(info));
    deck->invalidCard(&deck->getStack()[0].card, false);
    info.clear();
    info.setNumber(1);
    EXPECT_TRUE(deck->hasMoveable(info));  // the King
    deck->invalidCard(&deck->getStack()[1].card, false);
    EXPECT_FALSE(deck->hasMoveable(info));
}

TEST_F(DeckTest, SaveAndRestoreGiveTheSameStock) {
    fill();
    deck->setCardFlip(false);
    for (int i = 0; i < 6; ++i) drawSettled();
    deck->removeCard(deck->getCard2());
    VariantMap saved;
    deck->save(saved, "d");

    Deck copy(layer, kPos1, kPos2);
    ASSERT_TRUE(copy.restore(saved, "d"));
    EXPECT_EQ(copy.getCardCount(), deck->getCardCount());
    EXPECT_EQ(copy.getRemain(), deck->getRemain());
    EXPECT_EQ(copy.getStackIndex(), deck->getStackIndex());
    ASSERT_EQ(copy.getStack().size(), 24u);
    for (std::size_t i = 0; i < 24; ++i) {
        EXPECT_TRUE(copy.getStack()[i].card.isSame(deck->getStack()[i].card));
        EXPECT_EQ(copy.getStack()[i].valid, deck->getStack()[i].valid);
    }
    EXPECT_TRUE(shows(copy.getCard1(), *deck->getCard1()->getCard()));
    EXPECT_TRUE(shows(copy.getCard2(), *deck->getCard2()->getCard()));

    VariantMap again;
    copy.save(again, "d");
    EXPECT_EQ(again, saved);

    // A damaged record is refused, never half applied.
    VariantMap damaged = saved;
    damaged["d"].asValueMap()[STACK_INDEX_KEY] = 99;
    EXPECT_FALSE(copy.restore(damaged, "d"));
    EXPECT_FALSE(copy.restore(VariantMap{}, "d"));
}

}  // namespace
