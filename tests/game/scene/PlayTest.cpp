// Scenarios of play on fixed deals, through the scene's touch handlers and buttons: choosing among
// highlighted partners, the automatic draw after the top waste card, the dead-end dialog, hint and
// the draw button's pulse, pause and the clock, the play counter, and the New button.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "felt/io/FileService.h"
#include "felt/io/KeyValueStore.h"
#include "game/scene/SceneFixture.h"
#include "history/Command.h"

using scenetest::dealOf;
using scenetest::packDeal;

namespace {

const felt::Vec2 kEmptyTable{40, 650};

// Rows 0-5 of a pyramid whose cards never take part: Kings, Queens and Jacks lie covered there.
const std::vector<std::string> kCoveredRows = {"s13", "h13", "d13", "c13", "s12", "h12", "d12",
                                               "c12", "s11", "h11", "d11", "c11", "s10", "h10",
                                               "d10", "c10", "s09", "h09", "d09", "c09", "s08"};

std::vector<std::string> withBottomRow(const std::vector<std::string>& row6) {
    std::vector<std::string> pyramid = kCoveredRows;
    pyramid.insert(pyramid.end(), row6.begin(), row6.end());
    return pyramid;
}

// A dead end waiting in the stock: the uncovered cards are Aces and 2s, their partners (Queens and
// Jacks) and the Kings lie covered, and the stock holds only 5s to 10s.
std::vector<Card> deadEndDeal() {
    return dealOf(
        {"c13", "d13", "h13", "s13", "c12", "d12", "h12", "s12", "c11", "d11", "h11", "s11", "s02", "c03",
         "d03", "h03", "s03", "c04", "d04", "h04", "s04", "c01", "d01", "h01", "s01", "c02", "d02", "h02"},
        {});
}

bool isGrey(const CardSprite* card) {
    const felt::Color3B c = card->getColor();
    return c.r == 180 && c.g == 180 && c.b == 180;
}
bool isWhite(const CardSprite* card) {
    const felt::Color3B c = card->getColor();
    return c.r == 255 && c.g == 255 && c.b == 255;
}

class PlayTest : public scenetest::SceneFixture {};

TEST_F(PlayTest, ChoosingAmongTwoPartners) {
    // c06 has two partners in the bottom row, d07 and h07.
    const auto deal = dealOf(withBottomRow({"c06", "d07", "h07", "c01", "c02", "s03", "d04"}), {});
    enum class Then { CHOOSE_GREY, TOUCH_TABLE, TOUCH_OTHER_CARD };
    for (Then then : {Then::CHOOSE_GREY, Then::TOUCH_TABLE, Then::TOUCH_OTHER_CARD}) {
        SCOPED_TRACE(static_cast<int>(then));
        start(deal);
        const felt::Vec2 six = centre(0, 6);
        tap(six);
        idle();
        ASSERT_EQ(game->getMoveStatus(), MOVE_STATUS::TINT);
        EXPECT_TRUE(isGrey(at(1, 6)));
        EXPECT_TRUE(isGrey(at(2, 6)));
        EXPECT_TRUE(isWhite(at(0, 6)));
        EXPECT_EQ(at(0, 6)->getPosition(), six);  // the tapped card has flown back
        EXPECT_EQ(game->getTouchedCard(), at(0, 6));
        EXPECT_EQ(game->historyRef().size(), 0u);
        game->onUndoCommand();  // waits for the choice
        EXPECT_EQ(game->getMoveStatus(), MOVE_STATUS::TINT);

        switch (then) {
            case Then::CHOOSE_GREY:
                tap(centre(2, 6));
                idle();
                EXPECT_EQ(at(0, 6), nullptr);
                EXPECT_EQ(at(2, 6), nullptr);
                ASSERT_NE(at(1, 6), nullptr);
                EXPECT_TRUE(isWhite(at(1, 6)));
                ASSERT_EQ(game->historyRef().size(), 1u);
                EXPECT_EQ(Command(game->historyRef().getCommands()[0].asValueMap()).getToX(), 2);
                break;
            case Then::TOUCH_TABLE:
            case Then::TOUCH_OTHER_CARD:
                tap(then == Then::TOUCH_TABLE ? kEmptyTable : centre(3, 6));
                idle();
                EXPECT_EQ(game->historyRef().size(), 0u);
                EXPECT_EQ(game->getTouchedCard(), nullptr);
                EXPECT_EQ(pyramidCards(), 28);
                EXPECT_TRUE(isWhite(at(1, 6)) && isWhite(at(2, 6)));
                EXPECT_EQ(at(3, 6)->getLocalZOrder(), 0);  // the touch picked nothing up
                // A new touch picks a card again.
                tap(six);
                idle();
                EXPECT_EQ(game->getMoveStatus(), MOVE_STATUS::TINT);
                break;
        }
        if (then == Then::CHOOSE_GREY) {
            EXPECT_EQ(game->getMoveStatus(), MOVE_STATUS::MOVE);
        }
        checkRest("after the choice");
    }
}

TEST_F(PlayTest, ATouchDuringAMoveIsIgnored) {
    felt::KeyValueStore::shared().setFloat("speedKey", 0.3f);
    start(packDeal());
    tap(centre(3, 6));  // d12 flies to h01 for 0.3 s
    ASSERT_TRUE(game->isMoveAnimating());
    tap(centre(4, 6));  // the King, while the Queen is still in flight
    idle();
    EXPECT_NE(at(4, 6), nullptr);
    EXPECT_EQ(game->historyRef().size(), 1u);
    checkRest("after the move");
}

TEST_F(PlayTest, CardsThatLeftTheTableAreReleased) {
    // A tap with one partner keeps that partner in the tableau's candidate list after the move; the
    // next command that clears highlights must not leave an action waiting on it (it would hold the
    // card, and every later frame would walk past the action, for ever).
    start(packDeal());
    felt::RefPtr<CardSprite> queen(at(3, 6)), ace(at(5, 6));
    tap(centre(3, 6));
    idle();
    const std::vector<std::function<void()>> commands = {[this] { tapHint(); }, [this] { tapDraw(); },
                                                         [this] { tapUndo(); }};
    for (const auto& command : commands) {
        command();
        idle();
    }
    frames(1);
    EXPECT_EQ(queen->getReferenceCount(), 1u);
    EXPECT_EQ(ace->getReferenceCount(), 1u);
}

TEST_F(PlayTest, AFailedDropGlidesBackOverTheMoveDuration) {
    felt::KeyValueStore::shared().setFloat("speedKey", 0.3f);
    start(packDeal());
    const felt::Vec2 nine = centre(0, 6);
    drag(nine, nine + felt::Vec2(200, 100));  // onto nothing
    const felt::Vec2 dropped = at(0, 6)->getPosition();
    frames(9);  // 0.15 s of the 0.3 s: half way back
    const felt::Vec2 halfWay = at(0, 6)->getPosition();
    EXPECT_NEAR(halfWay.distance(nine), dropped.distance(nine) / 2, 15);
    frames(10);
    EXPECT_EQ(at(0, 6)->getPosition(), nine);
    idle();
    EXPECT_EQ(game->historyRef().size(), 0u);
    checkRest("after the drop");
}

TEST_F(PlayTest, TheNextStockCardIsDrawn0_2sAfterTheTopWasteCardWasPlayed) {
    // h03, the first stock card, pairs with d10 at (1, 6).
    start(packDeal());
    tapDraw();
    idle();
    ASSERT_TRUE(game->getDeck()->getCard1()->getCard()->isSame(Card(3, Card::HEARTS)));
    tap(game->getDeck()->getCard1()->getPosition());
    // The flight takes 0.07 s; the draw follows 0.2 s after it has ended.
    frames(14);  // 0.233 s after the tap
    EXPECT_EQ(game->getDeck()->getCard1(), nullptr);
    frames(4);  // 0.3 s
    ASSERT_NE(game->getDeck()->getCard1(), nullptr);
    idle();
    EXPECT_TRUE(game->getDeck()->getCard1()->getCard()->isSame(Card(4, Card::HEARTS)));
    EXPECT_EQ(game->getDeck()->getRemain(), 22);
    EXPECT_EQ(game->historyRef().size(), 2u);  // the draw and the pair: the automatic draw is not recorded
    checkRest("after the automatic draw");

    // With the stock empty nothing is drawn (and nothing recycled): the last stock card is s13.
    start(packDeal());
    for (int i = 0; i < 24; ++i) {
        tapDraw();
        idle();
    }
    ASSERT_TRUE(game->getDeck()->getCard1()->getCard()->isSame(Card(13, Card::SPADES)));
    tap(game->getDeck()->getCard1()->getPosition());
    idle();
    EXPECT_EQ(game->getDeck()->getCard1(), nullptr);
    ASSERT_NE(game->getDeck()->getCard2(), nullptr);
    EXPECT_TRUE(game->getDeck()->getCard2()->getCard()->isSame(Card(12, Card::SPADES)));
    EXPECT_EQ(game->getDeck()->getStackIndex(), 24);
    EXPECT_EQ(game->historyRef().size(), 25u);
    checkRest("after the last stock card");
}

TEST_F(PlayTest, TheDeadEndDialogAfterTheLastMove) {
    // A game played down to the top three rows with the stock played out: c04 and c09 make the last
    // pair; under them the 2 and the 3 have no move.
    const std::vector<std::string> fill = {"d01", "d02", "d03", "d04", "d05", "d06", "d07", "d08",
                                           "d09", "d10", "d11", "d12", "d13", "h01", "h02", "h03",
                                           "h04", "h05", "h06", "h07", "h08", "h09"};
    std::vector<std::string> pyramid = {"c01", "c02", "c03", "c04", "c09", "c10"};
    pyramid.insert(pyramid.end(), fill.begin(), fill.end());
    start(dealOf(pyramid, {}));
    game->saveCardsInfo();
    VariantMap saved = savedGame();
    scenetest::keepOnly(saved, {{0, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}}, true);
    writeSavedGame(saved);
    start();
    ASSERT_EQ(pyramidCards(), 5);
    EXPECT_FALSE(game->getDrawMenuItem()->isEnabled());

    tap(centre(0, 2));
    EXPECT_EQ(messageDialog(), nullptr);  // not before the move has ended
    idle();
    MsgDlg* dialog = messageDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getLocalZOrder(), MainScene::MESSAGE_Z);
    const auto texts = textsOf(dialog);
    for (const char* text : {"No more moves!", "Retry", "New Game"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;

    // Cancel leaves the game as it was; undo takes the pair back.
    const bool clockRunning = game->isTimerRunning();
    tapDialogButton(MsgDlg::CANCEL_TAG);
    idle();
    EXPECT_EQ(messageDialog(), nullptr);
    EXPECT_EQ(game->isTimerRunning(), clockRunning);
    EXPECT_EQ(game->getMoveStatus(), MOVE_STATUS::MOVE);
    tapUndo();
    idle();
    EXPECT_EQ(pyramidCards(), 5);
    EXPECT_EQ(cardSprites(), 5);
}

TEST_F(PlayTest, TheDeadEndDialogAfterARecycleWithoutAMove) {
    start(deadEndDeal());
    for (int i = 0; i < 24; ++i) {
        tapDraw();
        idle();
        ASSERT_EQ(messageDialog(), nullptr) << "draw " << i + 1;
    }
    tapDraw();  // turns the waste back: nothing in the tableau or the stock can move
    idle();
    ASSERT_NE(messageDialog(), nullptr);
    // Retry deals the same game again.
    const std::vector<Card> deal = game->getDealOrder();
    tapDialogButton(MsgDlg::MIDDLE_TAG);
    running();
    idle();
    ASSERT_EQ(game->getDealOrder().size(), 52u);
    for (std::size_t i = 0; i < 52; ++i) EXPECT_TRUE(game->getDealOrder()[i].isSame(deal[i])) << i;
    EXPECT_EQ(game->historyRef().size(), 0u);
}

TEST_F(PlayTest, HintHighlightsAMoveUntilTheNextTouch) {
    start(packDeal());
    tapHint();
    idle();
    EXPECT_EQ(game->getMoveStatus(), MOVE_STATUS::HINT);
    EXPECT_TRUE(isGrey(at(4, 6)));  // the King
    tapHint();                      // again: the same highlight
    idle();
    EXPECT_TRUE(isGrey(at(4, 6)));
    tap(kEmptyTable);
    idle();
    EXPECT_EQ(game->getMoveStatus(), MOVE_STATUS::MOVE);
    EXPECT_TRUE(isWhite(at(4, 6)));

    // The draw command during a hint clears the highlight, then draws.
    tapHint();
    idle();
    tapDraw();
    idle();
    EXPECT_EQ(game->getMoveStatus(), MOVE_STATUS::MOVE);
    EXPECT_TRUE(isWhite(at(4, 6)));
    EXPECT_EQ(game->getDeck()->getRemain(), 23);
    checkRest("after the draw");
}

TEST_F(PlayTest, HintWithoutATableauMovePulsesTheDrawButtonBackToTheCardScale) {
    auto& store = felt::KeyValueStore::shared();
    store.setFloat("card_s_x_Key", 0.8f);
    store.setFloat("card_s_y_Key", 0.9f);
    start(deadEndDeal());
    for (int i = 0; i < 24; ++i) {  // the stock empty; the waste shows s09 over s10: no pair
        tapDraw();
        idle();
    }
    ASSERT_EQ(game->getDeck()->getRemain(), 0);
    felt::Node* button = game->getDrawMenuItem();
    tapHint();
    EXPECT_EQ(game->getMoveStatus(), MOVE_STATUS::MOVE);
    float largest = 0;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        largest = std::max(largest, button->getScaleX());
    }
    EXPECT_FLOAT_EQ(largest, 1.25f);
    EXPECT_FLOAT_EQ(button->getScaleX(), 0.8f);
    EXPECT_FLOAT_EQ(button->getScaleY(), 0.9f);
}

TEST_F(PlayTest, PauseStopsTheClockUntilTheNextAction) {
    start(packDeal());
    EXPECT_FALSE(game->getPauseBtn()->isEnabled());
    tap(centre(4, 6));  // the King: the clock starts
    idle();
    frames(60);
    EXPECT_TRUE(game->getPauseBtn()->isEnabled());
    tapPause();
    const float paused = game->getTime();
    EXPECT_GT(paused, 1.0f);
    EXPECT_FALSE(game->isTimerRunning());
    EXPECT_FALSE(game->getPauseBtn()->isEnabled());
    frames(120);
    EXPECT_FLOAT_EQ(game->getTime(), paused);
    EXPECT_EQ(game->getTimeLabel()->getString(), "00:01");

    tap(centre(3, 6));  // the Queen with the Ace: the clock goes on from where it stopped
    idle();
    EXPECT_TRUE(game->isTimerRunning());
    EXPECT_GT(game->getTime(), paused);
    EXPECT_EQ(felt::KeyValueStore::shared().getInt("playCntKey", 0), 1);
}

TEST_F(PlayTest, AGameIsCountedAsPlayedOnItsFirstCardTouch) {
    auto& store = felt::KeyValueStore::shared();
    start(packDeal());
    EXPECT_EQ(game->getTime(), 0);
    tap(centre(0, 6));  // a 9 without a partner: it glides back, and the game has begun
    idle();
    EXPECT_EQ(store.getInt("playCntKey", 0), 1);
    EXPECT_TRUE(game->isTimerRunning());
    tap(centre(4, 6));
    idle();
    EXPECT_EQ(store.getInt("playCntKey", 0), 1);

    // A game whose first action is a draw starts its clock and is counted then, and not again.
    start(packDeal());
    tapDraw();
    idle();
    EXPECT_TRUE(game->isTimerRunning());
    EXPECT_EQ(store.getInt("playCntKey", 0), 2);
    tap(centre(4, 6));
    idle();
    EXPECT_EQ(store.getInt("playCntKey", 0), 2);
}

TEST_F(PlayTest, TheNewButtonAsksDuringPlayAndNotAfterAWin) {
    start(packDeal());
    tap(centre(4, 6));
    idle();
    game->saveCardsInfo();
    tapNew();
    MsgDlg* dialog = messageDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getLocalZOrder(), MainScene::MESSAGE_Z);
    MainScene* before = game;
    tapDialogButton(MsgDlg::OK_TAG);  // New Game
    EXPECT_NE(running(), before);
    idle();
    EXPECT_EQ(game->historyRef().size(), 0u);
    EXPECT_FALSE(hasSavedGame());
    EXPECT_EQ(felt::KeyValueStore::shared().getInt("newGamesKey", 0), 1);

    start(scenetest::readDealFile(scenetest::dataDir() / "winnable.deal"));
    playScript(scenetest::dataDir() / "winnable.script");
    ASSERT_EQ(game->getMoveStatus(), MOVE_STATUS::CLEAR);
    before = game;
    tapNew();
    EXPECT_NE(running(), before);
    EXPECT_EQ(felt::KeyValueStore::shared().getInt("newGamesKey", 0), 2);
}

}  // namespace
