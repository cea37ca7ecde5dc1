/*
 * Checks the figures the statistics dialog adds to its best times: win rate, streaks and average
 * winning time. Results go in through WinStatistics and the two game counters, the dialog is
 * opened, and its extra labels are compared by place. The last test resets through the dialog and
 * its question, then reads both the stored figures and a newly opened dialog.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "felt/io/KeyValueStore.h"
#include "felt/scene/Label.h"
#include "felt/ui/Button.h"
#include "felt/ui/Layout.h"
#include "game/ui/StatisticsFixture.h"
#include "store/RankingUtil.h"
#include "store/WinStatistics.h"
#include "ui/MsgDlg.h"
#include "ui/StatisticsLayer.h"

namespace {

using dialogtest::StatisticsFixture;

class StatisticsExtrasTest : public StatisticsFixture {
protected:
    // The extra figures by their (x, y) centre in the panel.
    static std::map<std::pair<int, int>, std::string> figures(StatisticsLayer* layer) {
        return labelsByPlace(layer->getExtraFigures());
    }
};

TEST_F(StatisticsExtrasTest, ShowsTheWinRateStreaksAndAverageTimeInBothLanguages) {
    felt::KeyValueStore& store = felt::KeyValueStore::shared();
    store.setInt("playCntKey", 12);
    store.setInt("clearCntKey", 5);
    // The wins take 150, 210 and 183 seconds, 543 in all, so the average is 181, shown as 03:01.
    // The loss ends a streak of two, leaving a best of 2 and a current streak of 1. The rate comes
    // from the counters instead: 5 of 12 is 41.67 percent, cut to 41.
    for (float seconds : {150.0f, 210.0f}) WinStatistics::recordWin(seconds);
    WinStatistics::recordLoss();
    WinStatistics::recordWin(183.0f);

    // Under the best times, beside the games won and under them, in the panel's columns.
    const std::map<std::pair<int, int>, std::string> english{
        {{165, 355}, "Average"}, {{345, 355}, "03:01"}, {{500, 230}, "(41%)"},
        {{165, 170}, "Streak"},  {{345, 170}, "1"},     {{500, 170}, "Best 2"},
    };
    EXPECT_EQ(figures(open()), english);
    const auto japanese = figures(open(felt::Language::JAPANESE));
    EXPECT_EQ(japanese.at({165, 355}), "平均");
    EXPECT_EQ(japanese.at({165, 170}), "連勝");
    EXPECT_EQ(japanese.at({500, 170}), "最高 2");

    // Every figure stays inside the panel, clear of its buttons.
    StatisticsLayer* layer = open(felt::Language::JAPANESE);
    const felt::Rect panel(0, 0, 600, 750);
    for (felt::Node* child : layer->getExtraFigures()->getChildren()) {
        const felt::Rect box = child->getBoundingBox();
        EXPECT_TRUE(panel.containsPoint(box.origin) &&
                    panel.containsPoint({box.getMaxX(), box.getMaxY()}))
            << static_cast<felt::Label*>(child)->getString();
        // The panel's buttons are centred at y = 80, and the bottom edge of each figure must lie
        // above 109.
        EXPECT_GT(box.getMinY(), 80 + 29) << static_cast<felt::Label*>(child)->getString();
    }
}

TEST_F(StatisticsExtrasTest, BeforeAnyGameTheFiguresAreBlank) {
    const std::map<std::pair<int, int>, std::string> blank{
        {{165, 355}, "Average"}, {{345, 355}, "--:--"}, {{500, 230}, "(--%)"},
        {{165, 170}, "Streak"},  {{345, 170}, "0"},     {{500, 170}, "Best 0"},
    };
    // Streaks count from 0, but an average and a rate have no value without games, so they show
    // dashes.
    EXPECT_EQ(figures(open()), blank);
}

TEST_F(StatisticsExtrasTest, ResetClearsTheExtraFiguresToo) {
    WinStatistics::recordWin(100.0f);
    felt::KeyValueStore::shared().setInt("playCntKey", 1);
    felt::KeyValueStore::shared().setInt("clearCntKey", 1);
    StatisticsLayer* layer = open();
    tapNode(findTagged<felt::ui::Button>(layer->getPanel(), StatisticsLayer::RESET_TAG));
    auto* question = dynamic_cast<MsgDlg*>(layer->getChildByTag(StatisticsLayer::QUESTION_TAG));
    ASSERT_NE(question, nullptr);
    tapNode(findTagged<felt::ui::Button>(question->getPanel(), MsgDlg::OK_TAG));
    frames(1);
    EXPECT_EQ(WinStatistics::getStreak(), 0);
    EXPECT_EQ(WinStatistics::getBestStreak(), 0);
    // No wins means no average at all, which is kept apart from an average of 0.
    EXPECT_EQ(WinStatistics::getAverageWinTime(), std::nullopt);
    EXPECT_EQ(figures(open()).at({500, 230}), "(--%)");
}

}  // namespace
