// The winning streak and the counters follow the games as the scene ends them: a game left unwon
// once play began ends the streak, leaving a game before any play does not, a win adds to it; a game
// counts as played on its first action of any kind.
#include <gtest/gtest.h>

#include "felt/io/KeyValueStore.h"
#include "game/scene/SceneFixture.h"
#include "store/WinStatistics.h"
#include "ui/MsgDlg.h"

namespace {

using scenetest::packDeal;
using scenetest::readDealFile;

class WinStreakTest : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        felt::KeyValueStore::shared().setInt(WinStatistics::STREAK_KEY, 3);
        felt::KeyValueStore::shared().setInt(WinStatistics::BEST_STREAK_KEY, 4);
    }
    // Retry or New Game from the menu bar's choice.
    void leave(int choice) {
        tapNew();
        tapDialogButton(choice);
        running();
        idle();
    }
};

TEST_F(WinStreakTest, LeavingAPlayedGameEndsTheStreakLeavingAnUntouchedOneDoesNot) {
    const struct {
        const char* what;
        bool play;
        int choice;
        int streak;
    } cases[] = {
        {"retry before any move", false, MsgDlg::MIDDLE_TAG, 3},
        {"new game before any move", false, MsgDlg::OK_TAG, 3},
        {"retry after a move", true, MsgDlg::MIDDLE_TAG, 0},
        {"new game after a move", true, MsgDlg::OK_TAG, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        felt::KeyValueStore::shared().setInt(WinStatistics::STREAK_KEY, 3);
        start(packDeal());
        if (c.play) {
            tap(centre(4, 6));  // the King d13 goes alone
            idle();
            ASSERT_EQ(game->historyRef().size(), 1u);
        }
        leave(c.choice);
        EXPECT_EQ(WinStatistics::getStreak(), c.streak);
        EXPECT_EQ(WinStatistics::getBestStreak(), 4) << "the best stays";
    }
}

TEST_F(WinStreakTest, AGameSavedOnTheWayToTheBackgroundIsNotLeft) {
    start(packDeal());
    tap(centre(4, 6));
    idle();
    game->saveCardsInfo();
    start();  // the next start resumes it
    EXPECT_EQ(game->historyRef().size(), 1u);
    EXPECT_EQ(WinStatistics::getStreak(), 3);
}

TEST_F(WinStreakTest, AWinAddsToTheStreakAndItsTimeToTheAverage) {
    start(readDealFile(scenetest::dataDir() / "winnable.deal"));
    playScript(scenetest::dataDir() / "winnable.script");
    ASSERT_EQ(game->getMoveStatus(), MOVE_STATUS::CLEAR);
    felt::KeyValueStore& store = felt::KeyValueStore::shared();
    const auto writes = store.getFileWrites();
    const int won = store.getInt("clearCntKey", 0);
    frames(2);  // the clear display starts in the next step of the actions
    // Games won, streak, best streak and the time sum and count: one write of the settings.
    EXPECT_EQ(store.getFileWrites(), writes + 1);
    store.reload();
    EXPECT_EQ(store.getInt("clearCntKey", 0), won + 1);
    EXPECT_EQ(WinStatistics::getStreak(), 4);
    EXPECT_EQ(WinStatistics::getBestStreak(), 4);
    ASSERT_TRUE(WinStatistics::getAverageWinTime());
    EXPECT_FLOAT_EQ(*WinStatistics::getAverageWinTime(), game->getTime());
    tapNew();  // after a win New Game starts at once, and a won game is no loss
    running();
    idle();
    EXPECT_EQ(WinStatistics::getStreak(), 4);
}

TEST_F(WinStreakTest, AGameWhoseFirstActionIsADrawCountsAsPlayedOnceWonOrLost) {
    // Games played, games won, the streak and the win rate must tell the same story: a game counts
    // as played on its first action, a draw as well as a card.
    const struct {
        const char* what;
        bool win;
    } cases[] = {{"won", true}, {"lost", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        felt::KeyValueStore& store = felt::KeyValueStore::shared();
        store.setInt("playCntKey", 0);
        store.setInt("clearCntKey", 0);
        store.setInt(WinStatistics::STREAK_KEY, 0);
        start(readDealFile(scenetest::dataDir() / "winnable.deal"));
        tapDraw();
        idle();
        EXPECT_EQ(store.getInt("playCntKey", 0), 1) << "counted on the draw";
        tapUndo();  // the deal again, and the game still counted once
        idle();
        if (c.win) {
            playScript(scenetest::dataDir() / "winnable.script");
            ASSERT_EQ(game->getMoveStatus(), MOVE_STATUS::CLEAR);
            frames(2);
        } else {
            tapDraw();
            idle();
            leave(MsgDlg::OK_TAG);
        }
        EXPECT_EQ(store.getInt("playCntKey", 0), 1);
        EXPECT_EQ(store.getInt("clearCntKey", 0), c.win ? 1 : 0);
        EXPECT_EQ(WinStatistics::getStreak(), c.win ? 1 : 0);
        EXPECT_EQ(WinStatistics::getWinRatePercent(), c.win ? 100 : 0);
    }
}

}  // namespace
