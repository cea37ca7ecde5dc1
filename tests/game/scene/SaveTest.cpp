// Saving at awkward moments: a pair saved while it flies (the save finishes the move first, or an
// undo after the resume would put its partner down twice), and saves that cannot be written (a full
// disk, made with the file size limit, which binds root as well as a user): they fail, the game plays
// on, and the saved game already on disk stays as it was.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "felt/io/FileService.h"
#include "felt/io/KeyValueStore.h"
#include "game/scene/SceneFixture.h"
#include "scene/SavedGame.h"
#include "support/FileSizeLimit.h"

namespace {

using scenetest::packDeal;

using testsupport::FileSizeLimit;

class SaveTest : public scenetest::SceneFixture {
protected:
    static std::string savedBytes() {
        return felt::FileService::readBytes(MainScene::savedGamePath(), 1u << 24).value_or("<none>");
    }
    // The files of the data folder whose names begin with "cards" or ".cards" (temporaries included).
    static std::vector<std::string> savedGameFiles() {
        std::vector<std::string> names;
        for (const auto& entry :
             std::filesystem::directory_iterator(felt::FileService::shared().getWritablePath())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("cards", 0) == 0 || name.rfind(".cards", 0) == 0) names.push_back(name);
        }
        return names;
    }
};

TEST_F(SaveTest, APairSavedInFlightIsResumedFinishedAndPlaysOn) {
    felt::KeyValueStore::shared().setFloat("speedKey", 0.3f);  // a flight of 18 frames
    start(packDeal());
    const std::string dealt = dump();
    tap(centre(3, 6));  // d12 flies to its only partner h01 (5,6)
    ASSERT_TRUE(game->isMoveAnimating());
    ASSERT_NE(at(5, 6), nullptr) << "the partner lies on the table until the flight ends";
    ASSERT_EQ(game->historyRef().size(), 1u);

    game->saveCardsInfo();
    std::string reason;
    EXPECT_TRUE(SavedGame::isValid(savedGame(), &reason)) << reason;
    EXPECT_EQ(at(3, 6), nullptr);
    EXPECT_EQ(at(5, 6), nullptr);
    const std::string left = dump();

    start();  // the next launch
    EXPECT_EQ(dump(), left);
    checkRest("resumed");
    // Played on: the next pair, then both undone, back to the deal.
    tap(centre(2, 6));  // d11 with h02 (6,6)
    idle();
    EXPECT_EQ(at(2, 6), nullptr);
    EXPECT_EQ(at(6, 6), nullptr);
    checkRest("played on");
    tapUndo();
    idle();
    tapUndo();
    idle();
    checkRest("undone");
    EXPECT_EQ(dump(), dealt);
}

TEST_F(SaveTest, ASaveThatCannotBeWrittenKeepsTheSavedGameAndPlayGoesOn) {
    start(packDeal());
    tap(centre(4, 6));  // the King d13
    idle();
    game->saveCardsInfo();
    const std::string onDisk = savedBytes();
    const std::string savedTable = dump();
    ASSERT_GT(onDisk.size(), 1024u);
    {
        const FileSizeLimit full(1024);
        game->onDrawCommand();
        idle();
        game->saveCardsInfo();
        EXPECT_EQ(savedBytes(), onDisk);
        EXPECT_EQ(savedGameFiles(), std::vector<std::string>{"cards"}) << "no temporary is left";

        // The game plays on: a pair, an undo, a draw, saves failing in between.
        tap(centre(3, 6));  // d12 with h01
        idle();
        EXPECT_EQ(at(3, 6), nullptr);
        checkRest("a pair after the failed save");
        game->saveCardsInfo();
        tapUndo();
        idle();
        checkRest("undone");
        game->onDrawCommand();
        idle();
        checkRest("drawn");
        EXPECT_EQ(game->getDeck()->getRemain(), 22);
        game->saveCardsInfo();
        EXPECT_EQ(savedBytes(), onDisk);
        EXPECT_EQ(savedGameFiles(), std::vector<std::string>{"cards"});
    }
    // The next launch resumes the game as it was saved before the disk filled up.
    start();
    EXPECT_EQ(dump(), savedTable);
}

}  // namespace
