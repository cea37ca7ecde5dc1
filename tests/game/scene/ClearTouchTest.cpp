// A touch in the frame between the winning move and the start of the clear display: the shown waste
// cards are still on the table then, but the game is won and no card may be taken up any more.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/scene/SceneFixture.h"

using scenetest::dataDir;
using scenetest::readDealFile;

namespace {

class ClearTouchTest : public scenetest::SceneFixture {};

TEST_F(ClearTouchTest, TheWasteCannotBeTakenUpOnceTheGameIsWon) {
    start(readDealFile(dataDir() / "winnable.deal"));
    // The winning line but its last tap, which is made here by hand.
    std::ifstream in(dataDir() / "winnable.script");
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    const std::size_t last = text.rfind("tap-card ");
    ASSERT_NE(last, std::string::npos);
    const std::string finalCard = text.substr(last + 9, 3);
    const std::filesystem::path allButLast = std::filesystem::temp_directory_path() / "tavolin8-all-but-last.script";
    std::ofstream(allButLast) << text.substr(0, last);
    playScript(allButLast);
    std::filesystem::remove(allButLast);

    CardSprite* waste = game->getDeck()->getCard1();
    ASSERT_NE(waste, nullptr) << "the winning line ends with a waste card shown";
    const felt::Vec2 wastePoint = waste->getPosition();
    tap(find(finalCard)->getPosition());
    for (int i = 0; i < 120 && game->getMoveStatus() != MOVE_STATUS::CLEAR; ++i) frames(1);
    ASSERT_EQ(game->getMoveStatus(), MOVE_STATUS::CLEAR);
    ASSERT_NE(game->getDeck()->getCard1(), nullptr) << "the clear display has not begun yet";

    view()->touchBegan(2, wastePoint);
    EXPECT_EQ(game->getTouchedCard(), nullptr);
    frames(2);  // the clear display takes the waste cards away
    view()->touchMoved(2, wastePoint + felt::Vec2(0, 120));
    view()->touchEnded(2, wastePoint + felt::Vec2(0, 120));
    frames(60);
    EXPECT_FALSE(game->isTimerRunning()) << "the clock started again on the clear display";
    EXPECT_EQ(game->getAnimationCard(), nullptr);
    EXPECT_EQ(game->getTouchedCard(), nullptr);
}

}  // namespace
