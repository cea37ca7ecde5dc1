// The end of a won game: the winnable deal of tests/data played to the clear display, the display in
// both variants (with and without the clock) and its falling cards, the counters and best times, a
// won game restored from a file, and what the clear display refuses (saving, undo, hint, the faded
// draw button). Pictures of the display are written for a look ($TMPDIR/tavolin8-screens/).
#include <gtest/gtest.h>

#include <algorithm>

#include "felt/backend/HeadlessView.h"
#include "felt/io/FileService.h"
#include "felt/io/KeyValueStore.h"
#include "felt/physics/PhysicsBody.h"
#include "felt/scene/ColorLayer.h"
#include "felt/scene/Sprite.h"
#include "game/scene/SceneFixture.h"
#include "store/RankingUtil.h"

using scenetest::dataDir;
using scenetest::readDealFile;

namespace {

class ClearDisplayTest : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        RankingUtil::getInstance()->loadData();  // the best times of this test's fresh directory
        felt::KeyValueStore::shared().setBool("soundKey", true);
    }

    // Plays the winnable deal to its last move; the clear display starts in the next frames.
    void win() {
        start(readDealFile(dataDir() / "winnable.deal"));
        playScript(dataDir() / "winnable.script");
        ASSERT_EQ(game->getMoveStatus(), MOVE_STATUS::CLEAR);
    }

    // The overlay of the clear display (a colour layer on the table layer), or null.
    felt::ColorLayer* overlay() const {
        for (felt::Node* child : game->getChildren())
            if (auto* layer = dynamic_cast<felt::ColorLayer*>(child); layer && layer->getLocalZOrder() == 0)
                return layer;
        return nullptr;
    }
    std::vector<CardSprite*> fallingCards() const {
        std::vector<CardSprite*> cards;
        if (felt::ColorLayer* layer = overlay())
            for (felt::Node* child : layer->getChildren())
                if (auto* card = dynamic_cast<CardSprite*>(child)) cards.push_back(card);
        return cards;
    }
    // The panel of the clock variant: the sprite on the overlay holding the time lines.
    felt::Sprite* panel() const {
        felt::ColorLayer* layer = overlay();
        if (!layer) return nullptr;
        for (felt::Node* child : layer->getChildren())
            if (auto* sprite = dynamic_cast<felt::Sprite*>(child);
                sprite && !dynamic_cast<CardSprite*>(child) && textsOf(sprite).size() == 6)
                return sprite;
        return nullptr;
    }
    std::vector<felt::Label*> panelLines() const {
        std::vector<felt::Label*> lines;
        if (felt::Sprite* p = panel())
            for (felt::Node* child : p->getChildren())
                if (auto* label = dynamic_cast<felt::Label*>(child)) lines.push_back(label);
        return lines;
    }

    // Every falling card at rest, with its centre inside the window. Cards fall from up to 2040 points
    // at 128 points/s² and bounce off each other at restitution 1: they settle within 15-40 s.
    static constexpr int kSettleFrames = 60 * 60;
    void expectCardsAtRest() {
        const std::vector<CardSprite*> cards = fallingCards();
        ASSERT_EQ(cards.size(), 28u);
        for (CardSprite* card : cards) {
            SCOPED_TRACE(scenetest::faceName(*card->getCard()));
            ASSERT_NE(card->getPhysicsBody(), nullptr);
            EXPECT_TRUE(card->getPhysicsBody()->isResting());
            const felt::Vec2 p = card->getPosition();
            EXPECT_TRUE(p.x >= 0 && p.x <= 640 && p.y >= 0 && p.y <= 960) << p.x << ", " << p.y;
        }
    }
};

TEST_F(ClearDisplayTest, AWinShowsTheTimeAmongTheBestAndTheFallingCards) {
    auto& store = felt::KeyValueStore::shared();
    RankingUtil::getInstance()->setTime(3600.0f);  // one slower time on record
    win();
    const float time = game->getTime();
    EXPECT_FALSE(game->isTimerRunning());
    EXPECT_FALSE(game->getUndoMenu()->isEnabled());
    EXPECT_FALSE(game->getHintMenu()->isEnabled());
    EXPECT_FALSE(game->getPauseBtn()->isEnabled());
    frames(1);  // the display starts in the next step of the actions
    EXPECT_EQ(store.getInt("clearCntKey", 0), 1);
    EXPECT_EQ(game->getRankIndex(), 0);
    EXPECT_EQ(game->getNumberOfRunningActions(), 1u);  // the clear sound, 0.2 s later
    EXPECT_EQ(game->getChildByTag(MainScene::STACK_NUM_TAG), nullptr);
    EXPECT_EQ(game->getDeck()->getCard1(), nullptr);
    EXPECT_EQ(game->getDeck()->getCard2(), nullptr);
    ASSERT_NE(panel(), nullptr);
    const auto lines = panelLines();
    ASSERT_EQ(lines.size(), 6u);  // the time line and the five best times
    EXPECT_EQ(lines[0]->getString(), "Time " + RankingUtil::getTimeStr(time));
    EXPECT_EQ(lines[1]->getString(), "1st  " + RankingUtil::getTimeStr(time));
    EXPECT_EQ(lines[2]->getString(), "2nd  00:00");  // 3600 s: the hours are dropped
    EXPECT_EQ(lines[3]->getString(), "3rd  --:--");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const felt::Color4B colour = lines[i]->getTextColor();
        EXPECT_EQ(colour.r, i == 1 ? 255 : 0) << i;
        EXPECT_EQ(lines[i]->getContentSize().width, lines[0]->getContentSize().width) << i;
    }

    frames(48);  // 0.8 s: the panel is dropping, the cards are on their way down
    shoot("clear_falling.png");
    EXPECT_EQ(fallingCards().size(), 28u);
    frames(kSettleFrames - 49);
    shoot("clear_at_rest.png");
    expectCardsAtRest();
    EXPECT_EQ(panel()->getPosition(), felt::Vec2(320, 480));

    // Nothing of the won game is saved; the faded draw button, undo and hint do nothing.
    game->saveCardsInfo();
    EXPECT_FALSE(hasSavedGame());
    for (felt::Node* button :
         {static_cast<felt::Node*>(game->getDrawMenuItem()), static_cast<felt::Node*>(game->getUndoMenu()),
          static_cast<felt::Node*>(game->getHintMenu())})
        tap(centreOf(button));
    EXPECT_EQ(game->getMoveStatus(), MOVE_STATUS::CLEAR);
    EXPECT_EQ(game->getDeck()->getCard1(), nullptr);
    EXPECT_EQ(cardSprites(), 0);
}

TEST_F(ClearDisplayTest, AGamePlayedByMouseInTheWindowReplaysToTheWin) {
    // winnable.recording: the winnable deal played with mouse clicks in the desktop window (under
    // Xvfb) and recorded with --record, ending with the back key on the clear display.
    playScript(dataDir() / "winnable.recording");
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getMoveStatus(), MOVE_STATUS::CLEAR);
    EXPECT_EQ(felt::KeyValueStore::shared().getInt("clearCntKey", 0), 1);
    EXPECT_EQ(game->historyRef().size(), 46u);
    EXPECT_TRUE(director->isEnding());  // the back key on the clear display quits
    EXPECT_FALSE(hasSavedGame());       // without saving
}

TEST_F(ClearDisplayTest, WithoutTheClockNoTimeIsRecorded) {
    auto& store = felt::KeyValueStore::shared();
    store.setBool("timeKey", false);
    win();
    frames(48);
    shoot("clear_no_clock_falling.png");
    EXPECT_EQ(panel(), nullptr);
    EXPECT_EQ(store.getInt("clearCntKey", 0), 1);
    EXPECT_TRUE(RankingUtil::getInstance()->getRanking().empty());
    EXPECT_EQ(game->getRankIndex(), -1);
    // The picture lies on the overlay, under the falling cards.
    ASSERT_NE(overlay(), nullptr);
    ASSERT_FALSE(overlay()->getChildren().empty());
    EXPECT_EQ(dynamic_cast<CardSprite*>(overlay()->getChildren().front()), nullptr);
    frames(kSettleFrames - 48);
    shoot("clear_no_clock_at_rest.png");
    expectCardsAtRest();
}

TEST_F(ClearDisplayTest, ATimeOutsideTheFiveBestLeavesEveryLineBlack) {
    for (float t : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f}) RankingUtil::getInstance()->setTime(t);
    win();
    frames(1);
    EXPECT_EQ(game->getRankIndex(), -1);
    const auto lines = panelLines();
    ASSERT_EQ(lines.size(), 6u);
    for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i]->getTextColor().r, 0) << i;
}

TEST_F(ClearDisplayTest, AGameSavedBeforeItWasWonIsNotResumedAfterTheWin) {
    // The app went to the background during the game (it was saved) and came back; the game was
    // then won and left from the clear display. The next start must not bring the won game back.
    start(readDealFile(dataDir() / "winnable.deal"));
    game->saveCardsInfo();
    ASSERT_TRUE(hasSavedGame());
    playScript(dataDir() / "winnable.script");
    ASSERT_EQ(game->getMoveStatus(), MOVE_STATUS::CLEAR);
    EXPECT_FALSE(hasSavedGame());
    frames(30);
    view()->keyReleased(felt::KeyCode::BACK);  // quits from the clear display
    EXPECT_TRUE(director->isEnding());
    EXPECT_FALSE(hasSavedGame());
}

TEST_F(ClearDisplayTest, AWonGameRestoredFromAFileShowsTheDisplayAgainQuietly) {
    auto& store = felt::KeyValueStore::shared();
    RankingUtil::getInstance()->setTime(50.0f);
    RankingUtil::getInstance()->setTime(70.0f);
    start(readDealFile(dataDir() / "winnable.deal"));
    tap(find("c13")->getPosition());
    idle();
    frames(125);
    game->saveCardsInfo();
    VariantMap saved = savedGame();  // made a won game: the pyramid taken, the history not kept
    scenetest::keepOnly(saved, {}, false);
    saved["cleared"] = true;
    saved["c_index"] = 1;
    saved.erase("h");
    writeSavedGame(saved);

    start(std::nullopt, false);
    frames(1);
    EXPECT_FALSE(hasSavedGame());
    EXPECT_EQ(game->getMoveStatus(), MOVE_STATUS::CLEAR);
    EXPECT_EQ(game->getNumberOfRunningActions(), 0u);  // no clear sound
    EXPECT_EQ(store.getInt("clearCntKey", 0), 0);
    EXPECT_EQ(RankingUtil::getInstance()->getRanking().size(), 2u);
    EXPECT_EQ(game->getRankIndex(), 1);
    const auto lines = panelLines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0]->getString(), "Time 00:02");
    EXPECT_EQ(lines[2]->getTextColor().r, 255);  // the line of c_index
    EXPECT_FALSE(game->getUndoMenu()->isEnabled());
    EXPECT_FALSE(game->getHintMenu()->isEnabled());
    EXPECT_FALSE(game->isTimerRunning());
    EXPECT_EQ(cardSprites(), 0);
    frames(kSettleFrames);
    shoot("clear_restored.png");
    expectCardsAtRest();
    view()->keyReleased(felt::KeyCode::BACK);
    EXPECT_TRUE(director->isEnding());
    EXPECT_FALSE(hasSavedGame());
}

}  // namespace
