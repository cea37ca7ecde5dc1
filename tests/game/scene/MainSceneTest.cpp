/*
 * Plays the main scene by touch and by command and checks dealing, moves, undo, the saved game and
 * the pacing of advertisements. start(deal) deals exactly that order, while start() without a deal
 * launches the scene, which resumes a saved game found on disk; the tests of saving rest on this
 * difference. They bring a table to rest, save it, read the file as a VariantMap, often edit a
 * copy, then ask SavedGame::isValid or launch again. Moves are animated, so idle() comes before
 * the table they leave is compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "felt/io/FileService.h"
#include "felt/io/KeyValueStore.h"
#include "felt/io/Plist.h"
#include "game/scene/SceneFixture.h"
#include "history/Command.h"
#include "scene/SavedGame.h"
#include "ui/MsgDlg.h"

using scenetest::packDeal;

namespace {

class MainSceneTest : public scenetest::SceneFixture {};

TEST_F(MainSceneTest, ARetryDealsEveryCardToItsPlace) {
    const auto deal = packDeal();
    start(deal);
    EXPECT_EQ(game->getMoveStatus(), MOVE_STATUS::MOVE);
    EXPECT_FALSE(game->isTimerRunning());
    EXPECT_EQ(game->getTime(), 0);
    // k follows the deal in reading order: row y holds y + 1 cards, so place (x, y) takes card y(y
    // + 1)/2 + x. For (4, 6) that is 21 + 4 = 25, the King d13. Rows lie 52 points apart, from 780
    // at the top down to 468.
    std::size_t k = 0;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x <= y; ++x) {
            ASSERT_NE(at(x, y), nullptr);
            EXPECT_TRUE(at(x, y)->getCard()->isSame(deal[k++])) << x << "," << y;
            EXPECT_EQ(at(x, y)->getPosition().y, 780 - 52 * y);
        }
    // The pyramid takes cards 0 to 27, so the stock begins with card 28 and holds the other 24.
    const auto& stock = game->getDeck()->getStack();
    ASSERT_EQ(stock.size(), 24u);
    for (std::size_t i = 0; i < 24; ++i) {
        EXPECT_TRUE(stock[i].card.isSame(deal[28 + i]));
        EXPECT_EQ(stock[i].card.status, Card::NOT_OPENED);
    }
    EXPECT_EQ(game->getDealOrder().size(), 52u);
    // Cards in the stock have no sprites of their own, so a fresh deal shows just the pyramid's
    // 28.
    EXPECT_EQ(cardSprites(), 28);
}

TEST_F(MainSceneTest, AShuffledDealHoldsEveryCardOnce) {
    start();
    // A set drops repeats, so 52 entries mean 52 different pairs of number and type.
    std::set<std::pair<int, int>> seen;
    for (const Card& card : game->getDealOrder()) seen.insert({card.number, card.type});
    EXPECT_EQ(seen.size(), 52u);
}

TEST_F(MainSceneTest, TappingAKingRemovesItAndStartsTheClock) {
    start(packDeal());
    tap(centre(4, 6));  // d13
    idle();
    EXPECT_EQ(at(4, 6), nullptr);
    ASSERT_EQ(game->historyRef().size(), 1u);
    // The history keeps its records as value maps, so this one is turned back into a Command to be
    // read. A King leaves without a partner, hence NO_CARD_POS as its target.
    const Command record(game->historyRef().getCommands()[0].asValueMap());
    EXPECT_EQ(record.getFromX(), 4);
    EXPECT_EQ(record.getFromY(), 6);
    EXPECT_EQ(record.getToX(), Command::NO_CARD_POS);
    EXPECT_EQ(felt::KeyValueStore::shared().getInt("playCntKey", 0), 1);
    EXPECT_TRUE(game->isTimerRunning());
    EXPECT_EQ(cardSprites(), 27);
}

TEST_F(MainSceneTest, TapsAndDropsAtTheSeventyPointLine) {
    // d12 (3,6) and h01 (5,6) pair; moved 69 points and let go, the Queen is a tap and finds the Ace.
    start(packDeal());
    const felt::Vec2 queen = centre(3, 6);
    drag(queen, queen + felt::Vec2(0, -69));
    idle();
    EXPECT_EQ(at(3, 6), nullptr);
    EXPECT_EQ(at(5, 6), nullptr);

    // 70 points away and back: a drop where it lies, which pairs with nothing -> it glides back.
    start(packDeal());
    // The Jack d11 has an open partner, h02 at (6, 6), so as a tap it would leave the table. The
    // finger goes 70 points away, comes back and lets go 30 points from the start. The distance at
    // release would make this a tap; having once reached 70 makes it a drop.
    const felt::Vec2 jack = centre(2, 6);
    view()->touchBegan(1, jack);
    frames(1);
    view()->touchMoved(1, jack + felt::Vec2(0, -70));
    frames(1);
    view()->touchMoved(1, jack);
    frames(1);
    view()->touchEnded(1, jack + felt::Vec2(0, -30));
    frames(1);
    idle();
    ASSERT_NE(at(2, 6), nullptr);
    EXPECT_EQ(at(2, 6)->getPosition(), jack);
    EXPECT_EQ(at(2, 6)->getLocalZOrder(), 0);
    EXPECT_EQ(game->historyRef().size(), 0u);
}

TEST_F(MainSceneTest, DrawAndUndoGoBackToTheDealtState) {
    start(packDeal());
    game->onDrawCommand();
    idle();
    EXPECT_EQ(game->getDeck()->getRemain(), 23);
    ASSERT_NE(game->getDeck()->getCard1(), nullptr);
    game->onUndoCommand();
    idle();
    // The counter, the shown waste card and the history have to go back together; a record left
    // behind would offer an undo of a draw already taken back.
    EXPECT_EQ(game->getDeck()->getRemain(), 24);
    EXPECT_EQ(game->getDeck()->getCard1(), nullptr);
    EXPECT_EQ(game->historyRef().size(), 0u);
}

TEST_F(MainSceneTest, ASavedGameIsResumedAndKeptAndTheClockWaits) {
    start(packDeal());
    tap(centre(4, 6));
    idle();
    game->onDrawCommand();
    idle();
    // The clock has been running since the King's move, so these frames give it a time that a game
    // starting again from 0 would not match.
    frames(90);
    const float time = game->getTime();
    game->saveCardsInfo();
    ASSERT_TRUE(felt::FileService::shared().isFileExist(MainScene::savedGamePath()));

    start();  // a fresh scene reads the file, which stays: the game is on disk until replaced
    EXPECT_TRUE(felt::FileService::shared().isFileExist(MainScene::savedGamePath()));
    EXPECT_FALSE(game->hasUnsavedChange());
    EXPECT_EQ(at(4, 6), nullptr);
    EXPECT_EQ(game->getDeck()->getRemain(), 23);
    ASSERT_NE(game->getDeck()->getCard1(), nullptr);
    EXPECT_TRUE(game->getDeck()->getCard1()->getCard()->isSame(Card(3, Card::HEARTS)));
    EXPECT_FLOAT_EQ(game->getTime(), time);
    EXPECT_FALSE(game->isTimerRunning());
    // The King and the draw: the records come back with the table, which is what makes the undo
    // below possible.
    EXPECT_EQ(game->historyRef().size(), 2u);
    EXPECT_EQ(cardSprites(), 28);  // 27 in the pyramid and the shown waste card

    // Undo reaches back before the save.
    game->onUndoCommand();
    idle();
    game->onUndoCommand();
    idle();
    ASSERT_NE(at(4, 6), nullptr);
    EXPECT_EQ(game->getDeck()->getRemain(), 24);
}

TEST_F(MainSceneTest, SavedGamesResumeExactlyAsTheyWereLeft) {
    // Each case brings a game to the table that is saved; the next start must show exactly that
    // table, counters and buttons included, with the clock shown and waiting.
    struct Case {
        const char* name;
        std::function<void()> play;
    };
    // Each draw comes to rest before the next. From a fresh deal 24 draws empty the stock and the
    // 25th turns the waste over, so draws(27) ends two cards into the second pass, with h04 over
    // h03. draws(5) leaves h07 over h06 and three older cards out of sight.
    auto draws = [this](int n) {
        for (int i = 0; i < n; ++i) {
            game->onDrawCommand();
            idle();
        }
    };
    const std::vector<Case> cases = {
        {"no waste shown", [&] { tap(centre(4, 6)); }},
        {"both waste cards and older waste", [&] { draws(5); }},
        {"after a recycle", [&] { draws(27); }},
        {"a draw over a played card, taken back after a recycle",
         [&] {
             // h04 (entry 1) is played with d09; after the recycle h03 is drawn, the next draw skips
             // entry 1 for h05, and its undo leaves the cursor on entry 2: the entry just before it
             // was played while h03 is shown on top.
             draws(2);
             tap(game->getDeck()->getCard1()->getPosition());  // h04 + d09, then h05 comes by itself
             idle();
             // Two draws and the card that came by itself have used three of the 24 entries, which
             // leaves 21.
             draws(21 + 1 + 1 + 1);  // the rest of the stock, the recycle, h03, h05
             ASSERT_TRUE(game->getDeck()->getCard1()->getCard()->isSame(Card(5, Card::HEARTS)));
             game->onUndoCommand();
             idle();
             ASSERT_EQ(game->getDeck()->getStackIndex(), 2);
             ASSERT_FALSE(game->getDeck()->getStack()[1].valid);
             ASSERT_TRUE(game->getDeck()->getCard1()->getCard()->isSame(Card(3, Card::HEARTS)));
         }},
        {"a recycle taken back",
         [&] {
             draws(2);
             tap(game->getDeck()->getCard1()->getPosition());  // h04 + d09
             idle();
             // As above, 21 draws empty the stock and one more recycles it. Taking the recycle
             // back puts the cursor at 24, just past the last entry.
             draws(21 + 1);
             game->onUndoCommand();
             idle();
             ASSERT_EQ(game->getDeck()->getStackIndex(), 24);
         }},
        {"the stock played out",
         [&] {
             // The table of a game played down to its top two rows, stock and waste all played.
             game->saveCardsInfo();
             VariantMap table = felt::FileService::shared().readVariantMap(MainScene::savedGamePath());
             scenetest::keepOnly(table, {{0, 0}, {0, 1}, {1, 1}}, true);
             ASSERT_TRUE(felt::FileService::shared().writeVariantMap(table, MainScene::savedGamePath()));
             start();
             ASSERT_EQ(pyramidCards(), 3);
             EXPECT_FALSE(game->getDrawMenuItem()->isEnabled());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(packDeal());
        c.play();
        idle();
        // More than a second of frames, so that the clock's text moves on in the cases where the
        // clock runs.
        frames(75);
        // Everything to be compared is copied out as text, numbers and flags before start() puts a
        // fresh scene in place of this one.
        const std::string table = dump();
        const std::string clock = game->getTimeLabel()->getString();
        const bool draw = game->getDrawMenuItem()->isEnabled();
        const std::string counter = game->getStackNumLabel()->getString();
        const int pile = game->getStackCards()->getOpacity();
        const bool undo = game->getUndoMenu()->isEnabled();
        game->saveCardsInfo();
        const VariantMap saved = felt::FileService::shared().readVariantMap(MainScene::savedGamePath());
        const VariantMap& stock = saved.at("d").asValueMap();
        // An empty waste place is saved by leaving its key out, so the presence of the key must
        // agree with the card shown.
        EXPECT_EQ(stock.count("card1") == 1, game->getDeck()->getCard1() != nullptr);
        EXPECT_EQ(stock.count("card2") == 1, game->getDeck()->getCard2() != nullptr);

        start();
        EXPECT_TRUE(felt::FileService::shared().isFileExist(MainScene::savedGamePath()));
        EXPECT_EQ(dump(), table);
        // Waste cards below the two shown ones are in the saved stock but must not get sprites.
        EXPECT_EQ(cardSprites(), pyramidCards() + (game->getDeck()->getCard1() ? 1 : 0) +
                                     (game->getDeck()->getCard2() ? 1 : 0));
        EXPECT_EQ(game->getTimeLabel()->getString(), clock);
        EXPECT_EQ(game->getDrawMenuItem()->isEnabled(), draw);
        EXPECT_EQ(game->getStackNumLabel()->getString(), counter);
        EXPECT_EQ(game->getStackCards()->getOpacity(), pile);
        EXPECT_EQ(game->getUndoMenu()->isEnabled(), undo);
        EXPECT_FALSE(game->isTimerRunning());
        // Isn't just the flag: a clock that ran on after the launch would change its text within
        // these frames.
        frames(60);
        EXPECT_EQ(game->getTimeLabel()->getString(), clock);  // waits for the next move
        shoot(std::string("restored_") + c.name + ".png");
    }
}

TEST_F(MainSceneTest, SavedGamesTheGameWritesPassTheCheck) {
    start(packDeal());
    // Saves and then checks what is really on disk, so a failure prints the rule that the game's
    // own file broke.
    auto check = [&] {
        game->saveCardsInfo();
        const VariantMap saved = felt::FileService::shared().readVariantMap(MainScene::savedGamePath());
        std::string reason;
        EXPECT_TRUE(SavedGame::isValid(saved, &reason)) << reason;
    };
    check();
    tap(centre(4, 6));
    check();  // the King's removal is still running: the save finishes it first
    idle();
    // The stock is empty after 24 draws, the 25th recycles, and the 26th shows h03 again. The tap
    // after the loop plays it with d10 at (1, 6), so the last check sees a record that holds a
    // waste card.
    for (int i = 0; i < 26; ++i) {  // through a whole pass and a recycle
        game->onDrawCommand();
        idle();
        check();
    }
    tap(game->getDeck()->getCard1()->getPosition());
    idle();
    check();
}

TEST_F(MainSceneTest, AStockThatNoPlayLeavesIsRefusedWithItsReason) {
    // Three draws: h05 on top (entry 2), h04 under it, h03 hidden; the King d13 is gone.
    start(packDeal());
    tap(centre(4, 6));
    idle();
    for (int i = 0; i < 3; ++i) {
        game->onDrawCommand();
        idle();
    }
    // The history now holds the King and the draws of h03, h04 and h05 as records 0 to 3, and 24 -
    // 3 = 21 cards remain in the stock. The edits below build on this: a counter of 20 is one too
    // low, and swapping records 2 and 3 makes h04 the newest draw while h05 lies on top.
    game->saveCardsInfo();
    const VariantMap good = savedGame();
    ASSERT_TRUE(SavedGame::isValid(good));
    // Both helpers return references into the map they are given, so the edits change that map and
    // not a temporary copy.
    auto stock = [](VariantMap& m) -> VariantMap& { return m["d"].asValueMap(); };
    auto moves = [](VariantMap& m) -> VariantList& { return m["h"].asValueVector(); };
    const struct {
        const char* what;
        std::function<void(VariantMap&)> edit;
        const char* reason;
    } cases[] = {
        {"no second waste card", [&](VariantMap& m) { stock(m).erase("card2"); },
         "the shown waste cards are not the newest in play"},
        {"an older second waste card",
         [&](VariantMap& m) {
             // Entry 0 is h03, the first card drawn; the card that belongs in the second place is
             // h04.
             stock(m)["card2"] = stock(m)["stack"].asValueVector()[0].asValueMap()["card"];
         },
         "the shown waste cards are not the newest in play"},
        {"no top card while the stock and the waste hold cards",
         [&](VariantMap& m) {
             // The top card is copied to the second place before its own key is erased; the other
             // way round there would be nothing to copy.
             stock(m)["card2"] = stock(m)["card1"];
             stock(m).erase("card1");
         },
         "the top waste place is empty while the stock and the waste hold cards"},
        {"a counter off by one", [&](VariantMap& m) { stock(m)["remain"] = 20; },
         "the stock's counter is not its cards in play"},
        {"the newest draw not on top", [&](VariantMap& m) { std::swap(moves(m)[2], moves(m)[3]); },
         "a recorded draw is not the top waste card"},
        {"a recycle with the waste still out",
         [&](VariantMap& m) { moves(m).push_back(Command(true).getValues()); },
         "a recorded recycle has waste cards in play after it"},
        {"a waste card put back under the newest",
         [&](VariantMap& m) {
             // h03 played as the second waste card with d10 (1,6), which never was the second card.
             stock(m)["stack"].asValueVector()[0].asValueMap()["valid"] = false;
             // The rest of the table is made to agree with the move: the place of d10 is emptied
             // and its entry leaves the active list. The counter stays at 21, because h03 had
             // already been drawn. The contradiction therefore shows when the moves are taken
             // back, as the start of the expected reason says.
             VariantMap& pyramid = m["p"].asValueMap();
             pyramid["c_6"].asValueVector()[1] = VariantMap{{"valid", false}};
             VariantList& active = pyramid["active"].asValueVector();
             // remove_if moves the entries to keep to the front and returns their new end; erase
             // then cuts off what is left behind it.
             active.erase(std::remove_if(active.begin(), active.end(),
                                         [](const Variant& e) {
                                             return e.asValueMap().at("x").asInt() == 1 &&
                                                    e.asValueMap().at("y").asInt() == 6;
                                         }),
                          active.end());
             // 10 + 3 = 13, so the pair is a legal one by rank. Command takes the cards by
             // address, hence the named locals.
             const Card d10(10, Card::DIAMONDS), h03(3, Card::HEARTS);
             moves(m).push_back(Command(1, 6, -3, -3, &d10, &h03).getValues());
         },
         "taking the moves back: the shown waste cards are not the newest in play"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case edits its own copy, so the damage of one does not carry over into the next.
        VariantMap bad = good;
        c.edit(bad);
        std::string reason;
        EXPECT_FALSE(SavedGame::isValid(bad, &reason));
        // The wording is compared too, so an edit that is refused under some other rule does not
        // count as a pass.
        EXPECT_EQ(reason, c.reason);
    }
}

TEST_F(MainSceneTest, ADamagedSavedGameGivesACleanDeal) {
    start(packDeal());
    tap(centre(4, 6));
    idle();
    game->saveCardsInfo();
    // The damage starts from a real save with one record, the King's, and the whole stock still
    // undrawn.
    const VariantMap good = felt::FileService::shared().readVariantMap(MainScene::savedGamePath());
    ASSERT_TRUE(SavedGame::isValid(good));

    using Edit = std::function<void(VariantMap&)>;
    auto pyramid = [](VariantMap& m) -> VariantMap& { return m["p"].asValueMap(); };
    auto stock = [](VariantMap& m) -> VariantMap& { return m["d"].asValueMap(); };
    // The entries cover missing keys, wrong types, values out of range and parts that contradict
    // each other. For the ranges: card numbers end at 13, row indexes at 6 and the stock has 24
    // entries, so 14, 9 and 99 lie outside; row c_3 has four places and loses one.
    const std::vector<std::pair<const char*, Edit>> damage = {
        {"no time", [](VariantMap& m) { m.erase("time"); }},
        {"no b_retry", [](VariantMap& m) { m.erase("b_retry"); }},
        {"no backup", [](VariantMap& m) { m.erase("backup"); }},
        {"no pyramid", [](VariantMap& m) { m.erase("p"); }},
        {"no stock", [](VariantMap& m) { m.erase("d"); }},
        {"no history", [](VariantMap& m) { m.erase("h"); }},
        {"time is text", [](VariantMap& m) { m["time"] = "soon"; }},
        {"negative time", [](VariantMap& m) { m["time"] = -5.0f; }},
        {"51 backup cards", [](VariantMap& m) { m["backup"].asValueVector().pop_back(); }},
        {"repeated card",
         [](VariantMap& m) { m["backup"].asValueVector()[1] = m["backup"].asValueVector()[0]; }},
        {"number 14", [&](VariantMap& m) { pyramid(m)["c_6"].asValueVector()[0].asValueMap()["num"] = 14; }},
        {"short row", [&](VariantMap& m) { pyramid(m)["c_3"].asValueVector().pop_back(); }},
        {"cols 8", [&](VariantMap& m) { pyramid(m)["cols_num"] = 8; }},
        {"draw of a card already played",  // undoing it would wait for ever for the stock
         [&](VariantMap& m) {
             stock(m)["stack"].asValueVector()[0].asValueMap()["valid"] = false;
             const Card h03(3, Card::HEARTS);
             m["h"].asValueVector().push_back(Command(&h03).getValues());
         }},
        {"place emptied under a card",
         [&](VariantMap& m) {
             // This is place (3, 5). The King that lay on it at (4, 6) is gone, but d12 at (3, 6)
             // still covers it, and a covered card cannot have left.
             pyramid(m)["c_5"].asValueVector()[3] = VariantMap{{"valid", false}};
         }},
        {"active off table",
         [&](VariantMap& m) { pyramid(m)["active"].asValueVector()[0].asValueMap()["y"] = 9; }},
        {"active covered",
         [&](VariantMap& m) { pyramid(m)["active"].asValueVector()[0].asValueMap()["y"] = 0; }},
        {"stock entry no card",
         [&](VariantMap& m) { stock(m)["stack"].asValueVector()[0].asValueMap().erase("card"); }},
        {"cursor 99", [&](VariantMap& m) { stock(m)["index"] = 99; }},
        {"history of text", [](VariantMap& m) { m["h"].asValueVector().push_back("x"); }},
        {"5001 moves",
         [](VariantMap& m) {
             VariantList& h = m["h"].asValueVector();
             while (h.size() < 5001) h.push_back(h[0]);
         }},
        {"move that does not fit",
         [](VariantMap& m) { m["h"].asValueVector().push_back(m["h"].asValueVector()[0]); }},
        {"cleared without rank",
         [](VariantMap& m) {
             m["cleared"] = true;
             m.erase("c_index");
         }},
    };
    for (const auto& [what, edit] : damage) {
        SCOPED_TRACE(what);
        VariantMap bad = good;
        edit(bad);
        // The check is asked directly first, then through a launch with the same data on disk. The
        // scene has to drop the file and deal afresh: no records, 28 sprites and a full stock of
        // 24.
        EXPECT_FALSE(SavedGame::isValid(bad));
        ASSERT_TRUE(felt::FileService::shared().writeVariantMap(bad, MainScene::savedGamePath()));
        start();
        EXPECT_FALSE(felt::FileService::shared().isFileExist(MainScene::savedGamePath()));
        EXPECT_EQ(game->historyRef().size(), 0u);
        EXPECT_EQ(cardSprites(), 28);
        EXPECT_EQ(game->getDeck()->getRemain(), 24);
    }

    // Not even XML. The file is kept aside for a look, out of the way of the next save.
    std::ofstream(MainScene::savedGamePath()) << "<plist><dict><key>time</key><real>1";
    start();
    EXPECT_EQ(cardSprites(), 28);
    EXPECT_FALSE(felt::FileService::shared().isFileExist(MainScene::savedGamePath()));
    // value_or turns a file that cannot be read into "", which fails the comparison instead of
    // throwing. The limit of 100 bytes is longer than the text, so extra content would show as
    // well.
    EXPECT_EQ(felt::FileService::readBytes(MainScene::savedGamePath() + ".damaged", 100).value_or(""),
              "<plist><dict><key>time</key><real>1");
}

TEST_F(MainSceneTest, TheGameIsOnDiskFromItsFirstMoveUntilItIsWonOrReplaced) {
    // -1 stands for no file at all, so that it can be told from a saved game with no moves.
    auto movesOnDisk = [this]() -> int {
        if (!hasSavedGame()) return -1;
        return static_cast<int>(savedGame().at("h").asValueVector().size());
    };
    start(packDeal());
    EXPECT_EQ(movesOnDisk(), -1) << "nothing to keep before the first move";
    tap(centre(4, 6));  // the King d13, alone
    EXPECT_EQ(movesOnDisk(), -1) << "a move in flight is not written half done";
    idle();
    // idle() brings the table to rest and this further frame gives the scene its chance to write;
    // the same pair of calls follows the draw and the undo below.
    frames(1);
    EXPECT_EQ(movesOnDisk(), 1) << "written at the rest after the move";
    EXPECT_FALSE(game->hasUnsavedChange());
    tapDraw();
    idle();
    frames(1);
    EXPECT_EQ(movesOnDisk(), 2);
    tapUndo();
    idle();
    frames(1);
    EXPECT_EQ(movesOnDisk(), 1) << "an undo is written too";
    const VariantMap kept = savedGame();
    // The file is deleted as a probe: a needless second write during the 120 frames would bring it
    // back. The copy in `kept` is put back afterwards for the launches below.
    felt::FileService::shared().removeFile(MainScene::savedGamePath());
    frames(120);
    EXPECT_EQ(movesOnDisk(), -1) << "a table at rest is not written again and again";
    writeSavedGame(kept);

    // A kill now loses nothing: the next launch resumes it, and again after another kill.
    for (int launch = 0; launch < 2; ++launch) {
        // Resuming does not use the file up, so the second launch finds the same game. Its one
        // record is the King's move; the draw was undone before the save.
        start();
        EXPECT_EQ(game->historyRef().size(), 1u);
    }

    // New Game replaces it.
    tapNew();
    tapDialogButton(MsgDlg::OK_TAG);
    running();
    idle();
    // Two things at once: the old game's file is gone, and the new deal, with no move made yet,
    // has written none.
    EXPECT_EQ(movesOnDisk(), -1);
}

TEST_F(MainSceneTest, OnlyALaunchResumesTheSavedGame) {
    // New Game and Retry remove the saved game, but in a read-only folder it stays: the scenes they
    // make must deal all the same.
    start(packDeal());
    tap(centre(4, 6));
    idle();
    frames(1);
    ASSERT_TRUE(hasSavedGame());
    const VariantMap saved = savedGame();

    auto deal = packDeal();
    // First and last card change places, so the top of the pyramid tells this deal from the saved
    // one.
    std::swap(deal[0], deal[51]);
    director->runScene(MainScene::createRetryGame(deal));
    running();
    idle();
    EXPECT_EQ(game->historyRef().size(), 0u) << "a retry scene deals its deal";
    EXPECT_TRUE(at(0, 0)->getCard()->isSame(deal[0]));

    // Written again here and before the launch below, so there is a saved game on disk whatever
    // the previous scene did with it.
    writeSavedGame(saved);
    director->runScene(MainScene::createNewGame());
    running();
    idle();
    EXPECT_EQ(game->historyRef().size(), 0u) << "a new game deals afresh";
    EXPECT_EQ(cardSprites(), 28);

    writeSavedGame(saved);
    // The counterpart to the two scenes above: the same file does resume on a launch, so they
    // passed over a game that was fit to be resumed.
    start();
    EXPECT_EQ(game->historyRef().size(), 1u) << "a launch resumes";
}

TEST_F(MainSceneTest, UndoOfARecordTheStockCannotTakeBackDoesNotFreezeTheGame) {
    // Records that cannot be taken back as the table stands: the waste King h13 (entry 10) and the
    // waste pair h10 + h03 (entries 7 and 0) played while the cursor is at 0, a draw taken back with no waste
    // card shown, the King d13 put back on its place while it lies there. No play leaves them, so a saved
    // game that holds them is refused; should one reach the scene all the same, the undo may do nothing, but
    // the game must go on.
    start(packDeal());
    // Saved from an untouched deal: no records, the cursor at 0 and all 24 cards in the stock. The
    // record a case adds is therefore the only one, and the first that an undo meets.
    game->saveCardsInfo();
    const VariantMap good = felt::FileService::shared().readVariantMap(MainScene::savedGamePath());
    const Card h13(13, Card::HEARTS), h10(10, Card::HEARTS), h03(3, Card::HEARTS), d13(13, Card::DIAMONDS);
    const struct {
        const char* what;
        std::function<void(VariantMap&)> edit;
        const char* reason;
    } cases[] = {
        {"waste King above the cursor",
         [&](VariantMap& m) {
             // The counter goes down with the card, 24 - 1 = 23, so the check is not stopped by
             // the count and gets as far as the record. The pair below takes out two cards and
             // needs 22 for the same reason.
             m["d"].asValueMap()["stack"].asValueVector()[10].asValueMap()["valid"] = false;
             m["d"].asValueMap()["remain"] = 23;
             m["h"].asValueVector().push_back(Command(-1, -1, -2, -2, &h13, &h13).getValues());
         },
         "a recorded waste card cannot go back below the stock's cursor"},
        {"waste pair above the cursor",
         [&](VariantMap& m) {
             for (int entry : {0, 7})
                 m["d"].asValueMap()["stack"].asValueVector()[entry].asValueMap()["valid"] = false;
             m["d"].asValueMap()["remain"] = 22;
             m["h"].asValueVector().push_back(Command(-1, -1, -3, -3, &h10, &h03).getValues());
         },
         "a recorded waste card cannot go back below the stock's cursor"},
        {"draw with no waste shown",
         [&](VariantMap& m) { m["h"].asValueVector().push_back(Command(&h03).getValues()); },
         "a recorded draw is not the top waste card"},
        {"tableau King put back onto itself",
         [&](VariantMap& m) {
             m["h"].asValueVector().push_back(Command(4, 6, -2, -2, &d13, &d13).getValues());
         },
         "a recorded move does not fit the table"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VariantMap saved = good;
        c.edit(saved);
        std::string reason;
        EXPECT_FALSE(SavedGame::isValid(saved, &reason));
        EXPECT_EQ(reason, c.reason);

        start(packDeal());
        // Stock and history are put into a running scene by hand, because a launch would refuse
        // this file. The pyramid stays as dealt, which matches, since none of the cases edits it.
        ASSERT_TRUE(game->getDeck()->restore(saved, "d"));
        History history;
        history.restore(saved, "h");
        game->setHistory(history);
        game->dispStack();
        ASSERT_TRUE(game->historyRef().canUndo());
        game->onUndoCommand();
        idle();
        EXPECT_FALSE(game->isMoveAnimating());
        // No action waits on a card that stayed off the table: it would wait for ever.
        EXPECT_EQ(director->getActionManager()->getNumberOfActions(), 0u);
        // A draw that still brings up a waste card shows that the table goes on taking commands
        // after the undo.
        game->onDrawCommand();
        idle();
        EXPECT_NE(game->getDeck()->getCard1(), nullptr);
    }
}

TEST_F(MainSceneTest, NewGamesPaceTheAdvertisement) {
    start(packDeal());
    for (int expected = 1; expected <= 4; ++expected) {
        // running() is asked again on each round because the new game replaces the scene. The
        // counter lives in the key-value store and so carries on from scene to scene, here from 1
        // to 4.
        running()->startNewGame();
        frames(1);
        EXPECT_EQ(felt::KeyValueStore::shared().getInt("newGamesKey", 0), expected);
    }
    MainScene* before = running();
    before->startNewGame();  // the fifth asks for an advertisement and waits
    frames(1);
    EXPECT_EQ(running(), before);
    EXPECT_EQ(felt::KeyValueStore::shared().getInt("newGamesKey", 0), 4);
    // Until this call the scene and the counter stay as they were. Afterwards the new game starts,
    // yet the counter is still 4: the game that followed the advertisement is not added to it.
    before->adsDismiss();
    frames(1);
    EXPECT_NE(running(), before);
    EXPECT_EQ(felt::KeyValueStore::shared().getInt("newGamesKey", 0), 4);
}

}  // namespace
