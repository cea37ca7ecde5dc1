/*
 * Covers the statistics dialog itself: best times, game counters, reset and closing. Values are
 * put into RankingUtil and the key-value store before the dialog opens, and its labels are then
 * read back by their place in the panel. Reset takes two steps, as the button only opens a
 * question and its OK button does the clearing. The tests follow both answers and also check the
 * order in which the back key closes things.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "felt/io/FileService.h"
#include "felt/io/KeyValueStore.h"
#include "felt/scene/Label.h"
#include "felt/ui/Button.h"
#include "felt/ui/Layout.h"
#include "game/ui/StatisticsFixture.h"
#include "store/RankingUtil.h"
#include "ui/MsgDlg.h"
#include "ui/StatisticsLayer.h"

namespace {

using dialogtest::StatisticsFixture;

class StatisticsLayerTest : public StatisticsFixture {
protected:
    // The panel's texts by their (x, y) centre.
    static std::map<std::pair<int, int>, std::string> texts(StatisticsLayer* layer) {
        return labelsByPlace(layer->getPanel());
    }
};

TEST_F(StatisticsLayerTest, ShowsBestTimesAndCounters) {
    // 95 seconds show as 01:35, and 130.5 as 02:10 with the half second dropped. Only two times
    // are set, so ranks three to five show dashes.
    RankingUtil::getInstance()->setTime(95.0f);
    RankingUtil::getInstance()->setTime(130.5f);
    felt::KeyValueStore::shared().setInt("playCntKey", 12);
    felt::KeyValueStore::shared().setInt("clearCntKey", 2);

    const std::map<std::pair<int, int>, std::string> english{
        {{165, 620}, "1st"}, {{345, 620}, "01:35"}, {{165, 570}, "2nd"},   {{345, 570}, "02:10"},
        {{165, 520}, "3rd"}, {{345, 520}, "--:--"}, {{165, 470}, "4th"},   {{345, 470}, "--:--"},
        {{165, 420}, "5th"}, {{345, 420}, "--:--"}, {{165, 290}, "Total"}, {{345, 290}, "12"},
        {{165, 230}, "Win"}, {{345, 230}, "2"},
    };
    StatisticsLayer* layer = open();
    // Whole maps are compared, so a label too many directly in the panel fails as well. The
    // average, streak and rate are missing from the expected map, so they must not be direct
    // children of the panel.
    EXPECT_EQ(texts(layer), english);
    EXPECT_EQ(layer->getPanel()->getContentSize(), felt::Size(600, 750));
    EXPECT_EQ(layer->getPanel()->getPosition(), felt::Vec2(20, 105));
    EXPECT_EQ(button(layer, StatisticsLayer::RESET_TAG)->getTitleText(), "Reset");
    EXPECT_EQ(button(layer, StatisticsLayer::RESET_TAG)->getPosition(), felt::Vec2(150, 80));
    EXPECT_EQ(button(layer, StatisticsLayer::CLOSE_TAG)->getPosition(), felt::Vec2(450, 80));
    EXPECT_EQ(button(layer, StatisticsLayer::CLOSE_TAG)->getTitleColor(), felt::Color3B(51, 105, 30));

    StatisticsLayer* japanese = open(felt::Language::JAPANESE);
    // A copy that may be changed, because operator[] inserts an empty text when nothing lies at
    // the place asked for.
    auto shown = texts(japanese);
    EXPECT_EQ(shown[std::make_pair(165, 620)], "1位");
    EXPECT_EQ(shown[std::make_pair(165, 420)], "5位");
    EXPECT_EQ(shown[std::make_pair(165, 290)], "ゲーム数");
    EXPECT_EQ(shown[std::make_pair(165, 230)], "クリア数");
    EXPECT_EQ(button(japanese, StatisticsLayer::RESET_TAG)->getTitleText(), "リセット");
    EXPECT_EQ(button(japanese, StatisticsLayer::CLOSE_TAG)->getTitleText(), "閉じる");
}

TEST_F(StatisticsLayerTest, ResetClearsEverythingOnlyAfterOk) {
    RankingUtil::getInstance()->setTime(95.0f);
    felt::KeyValueStore& store = felt::KeyValueStore::shared();
    store.setInt("playCntKey", 3);
    store.setInt("clearCntKey", 1);

    StatisticsLayer* layer = open();
    tapNode(button(layer, StatisticsLayer::RESET_TAG));
    auto* question = dynamic_cast<MsgDlg*>(layer->getChildByTag(StatisticsLayer::QUESTION_TAG));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->getLocalZOrder(), 103);
    tapNode(findTagged<felt::ui::Button>(question->getPanel(), MsgDlg::CANCEL_TAG));
    EXPECT_EQ(layer->getChildByTag(StatisticsLayer::QUESTION_TAG), nullptr);
    EXPECT_EQ(layer->getParent(), table) << "Cancel leaves the statistics on screen";
    // Cancel must leave the one recorded time and the counters as they were.
    EXPECT_EQ(RankingUtil::getInstance()->getRanking().size(), 1u);
    EXPECT_EQ(store.getInt("playCntKey", 0), 3);

    // The cancelled question has left the dialog, so a second tap on Reset has to bring up another
    // and the pointer is fetched again.
    tapNode(button(layer, StatisticsLayer::RESET_TAG));
    question = dynamic_cast<MsgDlg*>(layer->getChildByTag(StatisticsLayer::QUESTION_TAG));
    ASSERT_NE(question, nullptr);
    tapNode(findTagged<felt::ui::Button>(question->getPanel(), MsgDlg::OK_TAG));
    frames(1);
    EXPECT_TRUE(table->getChildren().empty()) << "OK closes the dialog with its question";
    EXPECT_TRUE(RankingUtil::getInstance()->getRanking().empty());
    // With a fallback of -1, a key that was merely removed would fail here: the reset has to leave
    // a stored 0.
    EXPECT_EQ(store.getInt("playCntKey", -1), 0);
    EXPECT_EQ(store.getInt("clearCntKey", -1), 0);

    // Loading again replaces the list in memory, so this shows that the cleared list was saved
    // too.
    RankingUtil::getInstance()->loadData();
    EXPECT_TRUE(RankingUtil::getInstance()->getRanking().empty()) << "the file holds an empty list";
    EXPECT_EQ(texts(open())[std::make_pair(345, 620)], "--:--");
}

TEST_F(StatisticsLayerTest, BackKeyClosesTheQuestionFirstAndCloseTheDialog) {
    StatisticsLayer* layer = open();
    // Close takes the dialog off the table, and its parent is still read after that.
    felt::RefPtr<StatisticsLayer> held(layer);
    EXPECT_FALSE(layer->closePopup());
    tapNode(button(layer, StatisticsLayer::RESET_TAG));
    EXPECT_TRUE(layer->closePopup());
    EXPECT_EQ(layer->getChildByTag(StatisticsLayer::QUESTION_TAG), nullptr);
    EXPECT_FALSE(layer->closePopup());

    tapNode(button(layer, StatisticsLayer::CLOSE_TAG));
    EXPECT_EQ(layer->getParent(), nullptr);
}

}  // namespace
