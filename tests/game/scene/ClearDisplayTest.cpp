// The end of a won game: the winnable deal of tests/data played to the clear display, the display in
// both variants with the falling cards, counters and best times, and what the clear display refuses.
#include <gtest/gtest.h>

#include "felt/io/FileService.h"
#include "felt/io/KeyValueStore.h"
#include "game/scene/SceneFixture.h"

using scenetest::dataDir;
using scenetest::readDealFile;

namespace {

class ClearDisplayTest : public scenetest::SceneFixture {};

TEST_F(ClearDisplayTest, TheWinnableDealIsPlayedToTheClearDisplay) {
    start(readDealFile(dataDir() / "winnable.deal"));
    playScript(dataDir() / "winnable.script");
    EXPECT_EQ(game->getMoveStatus(), MOVE_STATUS::CLEAR);
    EXPECT_EQ(pyramidCards(), 0);
}

}  // namespace
