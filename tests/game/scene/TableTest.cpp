// The table around the cards: the bottom menu bar, the stock area and the card back it is drawn with.
#include <gtest/gtest.h>

#include "felt/backend/HeadlessView.h"
#include "felt/io/KeyValueStore.h"
#include "felt/scene/Label.h"
#include "felt/ui/Button.h"
#include "game/scene/SceneFixture.h"
#include "ui/MenuIconText.h"

namespace {

using TableTest = scenetest::SceneFixture;

// Goes through the bar once per language, because the titles are set while the scene is built.
// "New" reads the same in both lists.
TEST_F(TableTest, TheMenuBarHoldsFiveButtonsAtTheirPlaces) {
    for (auto language : {felt::Language::ENGLISH, felt::Language::JAPANESE}) {
        felt::Application::setLanguageOverride(language);
        start(scenetest::packDeal());
        const auto buttons = menuButtons();
        ASSERT_EQ(buttons.size(), 5u);
        const char* english[] = {"Settings", "Themes", "Undo", "Hint", "New"};
        const char* japanese[] = {"設定", "テーマ", "アンドゥ", "ヒント", "New"};
        for (int i = 0; i < 5; ++i) {
            // The position is a button's left edge, so half its width is added. The centres lie a
            // fifth of the 640 wide table apart: 64 for i = 0, 320 for i = 2, 576 for i = 4.
            const float centre = buttons[i]->getPositionX() + buttons[i]->getContentSize().width / 2;
            EXPECT_FLOAT_EQ(centre, 640 * (0.1f + 0.2f * i));
            EXPECT_EQ(buttons[i]->getTitle()->getString(),
                      language == felt::Language::JAPANESE ? japanese[i] : english[i]);
            EXPECT_EQ(buttons[i]->isEnabled(), i != 2) << "only Undo starts disabled";
        }
        EXPECT_EQ(game->getUndoMenu(), buttons[2]);
        EXPECT_EQ(game->getHintMenu(), buttons[3]);
    }
    // The override outlives the scene, so it is withdrawn here for the tests that follow.
    felt::Application::setLanguageOverride(std::nullopt);
}

TEST_F(TableTest, TheStockAreaFollowsTheDeck) {
    start(scenetest::packDeal());
    // Half the image's height above 225: a back 128 high gives 289.
    const float y0 = game->getStackCards()->getContentSize().height / 2 + 225;
    EXPECT_EQ(game->getStackCards()->getPosition(), felt::Vec2(215, y0));
    EXPECT_EQ(game->getStackCardBack1()->getPosition(), felt::Vec2(425, y0));
    EXPECT_EQ(game->getStackCardBack2()->getPosition(), felt::Vec2(215, y0));
    EXPECT_EQ(game->getDrawMenuItem()->getPosition(), felt::Vec2(320, 160));
    EXPECT_EQ(game->getStackNumLabel()->getString(), "24");
    EXPECT_TRUE(game->getDrawMenuItem()->isEnabled());
    EXPECT_FALSE(game->getPauseBtn()->isEnabled());

    // The 24 cards left beside the pyramid's 28. Waiting after each draw lets the card land before
    // the next command.
    for (int i = 0; i < 24; ++i) {
        game->onDrawCommand();
        idle();
    }
    // The stock is empty but waste cards are still in play.
    EXPECT_EQ(game->getStackNumLabel()->getString(), "0");
    // The pile is made transparent, while the draw button stays enabled for the waste.
    EXPECT_EQ(game->getStackCards()->getOpacity(), 0);
    EXPECT_TRUE(game->getDrawMenuItem()->isEnabled());
    EXPECT_TRUE(game->getPauseBtn()->isEnabled());  // the clock runs since the first draw
}

// Kind 3 is the composed colour back. Its stored path has no file behind it, so the start has to
// write kind 0 back to the store and drop the card rectangle.
TEST_F(TableTest, AMadeCardBackWhoseImageIsGoneFallsBackToThePreset) {
    auto& store = felt::KeyValueStore::shared();
    store.setInt("cardBgTypeKey", 3);
    store.setString("c_c_p_key", dir.file("colored_card.png"));  // never written
    start(scenetest::packDeal());
    EXPECT_EQ(store.getInt("cardBgTypeKey", -1), 0);
    EXPECT_EQ(CardSprite::sBgPath, "card_back.png");
    EXPECT_FALSE(CardSprite::sbHasBgRect);
}

TEST_F(TableTest, TheClockCountsOnlyDuringPlayAndPauseStopsIt) {
    start(scenetest::packDeal());
    frames(120);
    EXPECT_EQ(game->getTime(), 0) << "looking at the table does not start the clock";
    game->onDrawCommand();
    idle();
    // Enough frames to pass one second but not two, hence the label 00:01.
    frames(60);
    EXPECT_GT(game->getTime(), 1.0f);
    EXPECT_EQ(game->getTimeLabel()->getString(), "00:01");
    game->onPauseCommand();
    const float paused = game->getTime();
    frames(60);
    // Exact equality is meant: a paused clock adds nothing at all.
    EXPECT_EQ(game->getTime(), paused);
    EXPECT_FALSE(game->getPauseBtn()->isEnabled());
    EXPECT_EQ(felt::KeyValueStore::shared().getInt("playCntKey", 0), 1) << "a first draw counts the game";
}

}  // namespace
