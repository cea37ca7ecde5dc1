// Undo of every kind of recorded move gives back exactly the table from before the move: pyramid
// places, uncovered cards, stock entries, cursor and counters, shown waste cards and the history,
// with the flip animation on and off. Also the Undo button's state over a game.
#include <gtest/gtest.h>

#include <functional>

#include "felt/io/KeyValueStore.h"
#include "game/scene/SceneFixture.h"
#include "history/Command.h"

using scenetest::dealOf;
using scenetest::packDeal;

namespace {

class UndoTest : public scenetest::SceneFixture {
protected:
    void draws(int n) {
        for (int i = 0; i < n; ++i) {
            tapDraw();
            idle();
        }
    }
    void tapCard(const std::string& name) {
        CardSprite* card = find(name);
        ASSERT_NE(card, nullptr) << name;
        tap(card->getPosition());
        idle();
    }
};

// The pack deal: the bottom row is d09 d10 d11 d12 d13 h01 h02, the stock h03 ... h13, s01 ... s13.
struct UndoCase {
    const char* name;
    std::vector<std::string> stock;  // the first stock cards (the rest follow in pack order)
    std::function<void()> setUp;     // brings the table to the "before"
    std::function<void()> move;      // records the command taken back
    Command::Type kind;
};

TEST_F(UndoTest, EveryKindOfMoveIsTakenBackExactly) {
    const std::vector<UndoCase> cases = {
        {"King", {}, [] {}, [this] { tapCard("d13"); }, Command::REMOVE_CARDS},
        {"tableau pair", {}, [] {}, [this] { tapCard("d12"); }, Command::REMOVE_CARDS},
        {"tableau and top waste card, then the automatic draw",
         {},
         [this] { draws(1); },
         [this] { tapCard("h03"); },
         Command::REMOVE_CARDS},
        {"tableau and the waste card under the top",
         {},
         [this] { draws(2); },
         [this] { tapCard("d10"); },
         Command::REMOVE_CARDS},
        {"King from the top waste card",
         {"h13"},
         [this] { draws(1); },
         [this] { tapCard("h13"); },
         Command::REMOVE_CARDS},
        {"both waste cards, with older waste hidden",
         {"h05", "h06", "h07"},
         [this] { draws(3); },
         [this] { tapCard("h06"); },
         Command::REMOVE_CARDS},
        {"draw", {}, [this] { draws(2); }, [this] { draws(1); }, Command::DRAW_CARD},
        {"recycle with a top waste card",
         {},
         [this] { draws(24); },
         [this] { draws(1); },
         Command::BACK_ALL_CARDS},
        {"recycle after the top waste card was played",
         {},
         [this] {
             draws(24);
             tapCard("s13");  // the last stock card, a King
         },
         [this] { draws(1); },
         Command::BACK_ALL_CARDS},
    };
    for (bool flip : {true, false}) {
        for (const UndoCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (flip ? ", flip on" : ", flip off"));
            felt::KeyValueStore::shared().setBool("flipKey", flip);
            start(dealOf({"c01", "c02", "c03", "c04", "c05", "c06", "c07", "c08", "c09", "c10",
                          "c11", "c12", "c13", "d01", "d02", "d03", "d04", "d05", "d06", "d07",
                          "d08", "d09", "d10", "d11", "d12", "d13", "h01", "h02"},
                         c.stock));
            c.setUp();
            checkRest("before");
            const std::string before = dump();
            const int sprites = cardSprites();
            c.move();
            ASSERT_FALSE(game->historyRef().getCommands().empty());
            EXPECT_EQ(Command(game->historyRef().getCommands().back().asValueMap()).getType(), c.kind);
            ASSERT_NE(dump(), before);
            tapUndo();
            idle();
            EXPECT_EQ(dump(), before);
            EXPECT_EQ(cardSprites(), sprites);
            checkRest("after the undo");
        }
    }
}

TEST_F(UndoTest, TheButtonFollowsTheHistory) {
    start(packDeal());
    EXPECT_FALSE(game->getUndoMenu()->isEnabled());
    tap(centre(4, 6));
    EXPECT_TRUE(game->getUndoMenu()->isEnabled());  // as soon as the move starts
    idle();
    draws(1);
    tapUndo();
    idle();
    EXPECT_TRUE(game->getUndoMenu()->isEnabled());
    tapUndo();
    idle();
    EXPECT_FALSE(game->getUndoMenu()->isEnabled());
    EXPECT_NE(at(4, 6), nullptr);
    // The restored King fades in from transparent.
    tap(centre(4, 6));
    idle();
    tapUndo();
    EXPECT_LT(at(4, 6)->getOpacity(), 60);
    idle();
    EXPECT_EQ(at(4, 6)->getOpacity(), 255);
    // An undo starts a stopped clock, without counting another game.
    tapPause();
    tap(centre(4, 6));
    idle();
    tapPause();
    ASSERT_FALSE(game->isTimerRunning());
    tapUndo();
    EXPECT_TRUE(game->isTimerRunning());
    EXPECT_EQ(felt::KeyValueStore::shared().getInt("playCntKey", 0), 1);
}

}  // namespace
