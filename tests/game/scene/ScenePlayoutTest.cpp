// Seeded random games played through the scene's touch handlers and buttons (RandomPlay). At every
// rest the table must be consistent (SceneFixture::checkRest); every undo must give back exactly the
// table from before its move; a dead-end dialog must mean a dead end; the saved game written at the
// end passes the check of a restore; and undoing everything must give back the deal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/scene/RandomPlay.h"
#include "scene/SavedGame.h"

namespace {

constexpr int kGames = 1000;
constexpr int kSteps = 100;

class ScenePlayoutTest : public scenetest::RandomPlay {
protected:
    void playGame(std::uint32_t seed) {
        start(seededDeal(seed), false);
        settle();
        const std::string dealt = dump();
        checkRest("the deal");

        // The table before every recorded move still on the history; empty when the move was started
        // before the table had come to rest (its "before" is not a resting table).
        std::vector<std::string> before;
        bool atRest = true;
        for (int step = 0; step < kSteps && !HasFailure(); ++step) {
            const std::string table = atRest ? dump() : std::string();
            const std::size_t recorded = game->historyRef().size();
            const std::string what = act();
            const std::string where =
                "seed " + std::to_string(seed) + " step " + std::to_string(step) + ": " + what;
            const std::size_t now = game->historyRef().size();
            const bool undid = now < recorded;
            if (now > recorded) before.push_back(table);

            atRest = undid || roll(10) != 0;  // an undo is always awaited before it is compared
            if (!atRest) {
                frames(roll(8));
                continue;
            }
            settle();
            if (game->getMoveStatus() == MOVE_STATUS::CLEAR) return;  // a win cannot be undone
            checkRest(where);
            if (undid) {
                ASSERT_FALSE(before.empty()) << where;
                if (!before.back().empty()) {
                    EXPECT_EQ(dump(), before.back()) << where;
                }
                before.pop_back();
            }
            if (dialog()) {
                EXPECT_TRUE(deadEnd()) << where << ": the dead-end dialog with a move left";
                view()->keyReleased(felt::KeyCode::BACK);  // closes it; play goes on
                frames(1);
                EXPECT_EQ(dialog(), nullptr) << where;
            } else if (game->getDeck()->getCardCount() == 0 && now > recorded && deadEnd()) {
                ADD_FAILURE() << where << ": a dead end without the dialog";
            }
        }
        if (HasFailure()) return;

        settle();
        if (seed % 4 == 0) {
            // Whatever the game went through, the file it writes passes the check made before a restore.
            game->saveCardsInfo();
            std::string reason;
            EXPECT_TRUE(SavedGame::isValid(savedGame(), &reason)) << "seed " << seed << ": " << reason;
            felt::FileService::shared().removeFile(MainScene::savedGamePath());  // the next game is dealt
        }
        if (dialog()) view()->keyReleased(felt::KeyCode::BACK);
        if (game->getMoveStatus() == MOVE_STATUS::TINT) touch(kEmptyTable);  // undo waits for the choice
        for (int undo = 0; game->historyRef().canUndo() && undo < 2 * kSteps; ++undo) {
            tapUndo();
            settle();
        }
        checkRest("seed " + std::to_string(seed) + " all undone");
        EXPECT_FALSE(game->historyRef().canUndo());
        EXPECT_EQ(dump(), dealt) << "seed " << seed;
        EXPECT_EQ(cardSprites(), 28);
    }
};

TEST_F(ScenePlayoutTest, RandomGamesUndoneToTheDeal) {
    for (int game = 0; game < kGames && !HasFailure(); ++game) playGame(static_cast<std::uint32_t>(game));
}

}  // namespace
