// The statistics' chart of the last games: its button beside Reset, a bar per game as high as its
// time in the colour of its result, the best winning time marked over its bar, the average winning
// time as a line at its height, the legend and the deal of the day's streak in both languages, and
// the page closed by Back or the back key before the figures are.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "felt/scene/ColorLayer.h"
#include "game/ui/StatisticsFixture.h"
#include "store/DailyResults.h"
#include "store/RecentGames.h"
#include "ui/GamesChartLayer.h"
#include "ui/MsgDlg.h"

namespace {

using dialogtest::StatisticsFixture;

// Keeps what the chart reads the same from run to run: today's date and the two shared stores it
// draws on. The helpers then take a test from the open dialog to the chart page and read the words
// on it.
class GamesChartTest : public StatisticsFixture {
protected:
    void SetUp() override {
        StatisticsFixture::SetUp();
        // The date is pinned because the streak and the "Today" line count from it: wins up to the
        // 25th are a running streak only when today is the 25th or 26th. The last argument, 1,
        // replaces a value that is already set.
        setenv(CalendarDay::DATE_VARIABLE, "2026-12-26", 1);
        // Both stores are shared instances that outlive a test, so they are loaded again here;
        // otherwise games recorded by an earlier test would show up as extra bars.
        RecentGames::getInstance()->loadData();
        DailyResults::getInstance()->loadData();
    }
    void TearDown() override {
        // The environment belongs to the whole process, so a date left set would reach the tests
        // that run after this one.
        unsetenv(CalendarDay::DATE_VARIABLE);
        StatisticsFixture::TearDown();
        RecentGames::getInstance()->loadData();
        DailyResults::getInstance()->loadData();
    }
    // The statistics dialog, then its chart page through the Chart button.
    GamesChartLayer* openChart(felt::Language language = felt::Language::ENGLISH) {
        StatisticsLayer* statistics = open(language);
        felt::ui::Button* chart = button(statistics, StatisticsLayer::CHART_TAG);
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // here and null returned; callers check the result with their own ASSERT.
        EXPECT_NE(chart, nullptr);
        if (!chart) return nullptr;
        tapNode(chart);
        // The cast gives null both when no page was opened and when the tag belongs to something
        // else, so one check by the caller covers both.
        return dynamic_cast<GamesChartLayer*>(statistics->getChildByTag(StatisticsLayer::CHART_PAGE_TAG));
    }
    // Looks at the panel's direct children only, so a label nested deeper, inside another child,
    // is not in the list.
    static std::vector<std::string> texts(GamesChartLayer* page) {
        std::vector<std::string> out;
        for (felt::Node* child : page->getPanel()->getChildren())
            if (auto* label = dynamic_cast<felt::Label*>(child)) out.push_back(label->getString());
        return out;
    }
    // Compares whole strings: "05:00" is found only as a label of its own, not as part of a longer
    // text.
    static bool shows(GamesChartLayer* page, const std::string& text) {
        const std::vector<std::string> all = texts(page);
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    // Drops the alpha, because the page's colours are constants with four channels while
    // getColor() gives three.
    static felt::Color3B rgb(const felt::Color4B& c) { return {c.r, c.g, c.b}; }
};

TEST_F(GamesChartTest, TheChartButtonSitsBesideResetInBothLanguages) {
    for (const auto& [language, text] : {std::pair{felt::Language::ENGLISH, "Chart"},
                                         std::pair{felt::Language::JAPANESE, "グラフ"}}) {
        StatisticsLayer* statistics = open(language);
        felt::ui::Button* chart = button(statistics, StatisticsLayer::CHART_TAG);
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(chart->getTitleText(), text);
        // A bounding box is in its parent's space, so these three can be compared directly only
        // while the buttons share a parent.
        const felt::Rect reset = button(statistics, StatisticsLayer::RESET_TAG)->getBoundingBox();
        const felt::Rect close = button(statistics, StatisticsLayer::CLOSE_TAG)->getBoundingBox();
        const felt::Rect box = chart->getBoundingBox();
        EXPECT_FLOAT_EQ(box.getMidY(), reset.getMidY());
        EXPECT_GE(box.getMinX(), reset.getMaxX()) << "right of Reset, not over it";
        EXPECT_LE(box.getMaxX(), close.getMinX()) << "left of Close, not over it";
    }
}

TEST_F(GamesChartTest, ABarPerGameAsHighAsItsTimeTheBestMarkedAndTheAverageALine) {
    // The longest game (290 s) is a loss, so the scale must take in every game. The shortest (30
    // s) is a loss too, so a best time that ignored the result would pick it. Two wins of 90 s
    // show that a tie goes to the earlier one.
    const RecentGames::Game games[] = {{true, 120}, {false, 290}, {true, 90}, {true, 150}, {false, 30}, {true, 90}};
    for (const RecentGames::Game& g : games) RecentGames::getInstance()->record(g.won, g.seconds);
    GamesChartLayer* page = openChart();
    ASSERT_NE(page, nullptr);
    // 290 s is 4.83 minutes, which goes up to 5 minutes, or 300 s.
    EXPECT_FLOAT_EQ(page->getScaleSeconds(), 300) << "the longest game, up to a whole minute";

    const std::vector<felt::ColorLayer*>& bars = page->getBars();
    ASSERT_EQ(bars.size(), std::size(games));
    for (std::size_t i = 0; i < bars.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bars[i]->getColor(), rgb(games[i].won ? GamesChartLayer::WON_COLOUR : GamesChartLayer::LOST_COLOUR));
        // The 120 s game takes 0.4 of the chart's height and the 30 s game 0.1.
        EXPECT_NEAR(bars[i]->getContentSize().height, games[i].seconds / 300 * GamesChartLayer::CHART_HEIGHT, 1e-3);
        EXPECT_FLOAT_EQ(bars[i]->getPositionY(), GamesChartLayer::CHART_BOTTOM);
        // Bars stand one slot apart in the order the games were recorded, the oldest at the left,
        // which is why bar i can be checked against game i.
        if (i > 0) EXPECT_FLOAT_EQ(bars[i]->getPositionX() - bars[i - 1]->getPositionX(), GamesChartLayer::SLOT_WIDTH);
    }
    EXPECT_EQ(rgb(GamesChartLayer::WON_COLOUR), felt::Color3B(31, 110, 62)) << "the table's felt";

    // The best time is the first 90 s win (the third game), marked over its bar.
    felt::ColorLayer* best = page->getBestMark();
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->getColor(), rgb(GamesChartLayer::BEST_COLOUR));
    // The mark has to span the full width of bar 2; bar 5 has the same 90 s but came later.
    EXPECT_LE(best->getPositionX(), bars[2]->getPositionX());
    EXPECT_GE(best->getPositionX() + best->getContentSize().width, bars[2]->getPositionX() + GamesChartLayer::BAR_WIDTH);
    EXPECT_GT(best->getPositionY(), GamesChartLayer::CHART_BOTTOM + bars[2]->getContentSize().height);

    // The average of the wins (120, 90, 150, 90: 112.5 s), across every bar.
    felt::ColorLayer* average = page->getAverageLine();
    ASSERT_NE(average, nullptr);
    // The line has a thickness, so its middle is what stands for the average: 112.5 of 300 s is
    // 0.375 of the chart's height.
    const float mid = average->getPositionY() + average->getContentSize().height / 2;
    EXPECT_NEAR(mid, GamesChartLayer::CHART_BOTTOM + 112.5f / 300 * GamesChartLayer::CHART_HEIGHT, 0.5f);
    EXPECT_LE(average->getPositionX(), bars.front()->getPositionX());
    // Only six games are recorded, yet the line runs on over the empty slots to the end of the
    // last one.
    EXPECT_GE(average->getPositionX() + average->getContentSize().width,
              GamesChartLayer::CHART_LEFT + GamesChartLayer::SLOT_WIDTH * RecentGames::MAX_GAMES);

    EXPECT_TRUE(shows(page, "Best 01:30"));
    // 112.5 s is 1 minute 52.5 s; the half second is dropped, not rounded up to 01:53.
    EXPECT_TRUE(shows(page, "Average 01:52"));
    EXPECT_TRUE(shows(page, "05:00")) << "the scale";
}

TEST_F(GamesChartTest, FiftyGamesFillThePanelAndNoGameLeavesItEmpty) {
    GamesChartLayer* empty = openChart();
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->getBars().empty());
    // Without a win there is nothing to mark or average, so both getters give null and users of
    // the page must check for it.
    EXPECT_EQ(empty->getBestMark(), nullptr);
    EXPECT_EQ(empty->getAverageLine(), nullptr);
    EXPECT_TRUE(shows(empty, "No games yet"));
    EXPECT_TRUE(shows(empty, "Best --:--"));

    // Twenty games more than the page shows, every fourth one lost. Times climb from 40 s to 40 +
    // 37 * 69 = 2593 s, so the scale has to grow with them or the bars would leave the chart.
    for (int i = 0; i < 70; ++i) RecentGames::getInstance()->record(i % 4 != 0, 40.0f + 37 * i);
    GamesChartLayer* full = openChart();
    ASSERT_NE(full, nullptr);
    ASSERT_EQ(full->getBars().size(), 50u);
    // The panel in its own space, the same space as its children's boxes. For an upright rectangle
    // the lower left and upper right corners are enough to show that all of it is inside.
    const felt::Rect panel(0, 0, 600, 750);
    for (felt::Node* child : full->getPanel()->getChildren()) {
        const felt::Rect box = child->getBoundingBox();
        EXPECT_TRUE(panel.containsPoint(box.origin) && panel.containsPoint({box.getMaxX(), box.getMaxY()}))
            << "at " << box.origin.x << ", " << box.origin.y;
    }
    for (felt::ColorLayer* bar : full->getBars())
        EXPECT_LE(bar->getContentSize().height, GamesChartLayer::CHART_HEIGHT);
}

TEST_F(GamesChartTest, TheDealOfTheDaysStreakAndTodaysTimeInBothLanguages) {
    DailyResults& daily = *DailyResults::getInstance();
    // The 20th to 22nd make the best run of 3; the 23rd is missing, so the 24th and 25th make the
    // current run of 2. Today, the 26th, is not won yet, and that does not break the run.
    for (const char* won : {"2026-12-20", "2026-12-21", "2026-12-22", "2026-12-24", "2026-12-25"})
        daily.recordWin(*CalendarDay::parse(won), 100);
    GamesChartLayer* english = openChart();
    ASSERT_NE(english, nullptr);
    EXPECT_TRUE(shows(english, "Deal of the day: 2 in a row (best 3)"));
    EXPECT_TRUE(shows(english, "Today: --:--"));
    EXPECT_TRUE(shows(english, "Last 50 games"));

    // Today's win lengthens the current run from 2 to 3, level with the best, and its 125 s read
    // as 02:05.
    daily.recordWin(*CalendarDay::parse("2026-12-26"), 125);
    GamesChartLayer* japanese = openChart(felt::Language::JAPANESE);
    ASSERT_NE(japanese, nullptr);
    EXPECT_TRUE(shows(japanese, "今日のディール: 3日連続 (最高 3)"));
    EXPECT_TRUE(shows(japanese, "今日: 02:05"));
    EXPECT_TRUE(shows(japanese, "最近の50ゲーム"));
    // The wins above went to the daily results alone, so the chart of recent games is still empty.
    EXPECT_TRUE(shows(japanese, "まだゲームがありません"));
    felt::ui::Button* back = findTagged<felt::ui::Button>(japanese->getPanel(), GamesChartLayer::BACK_TAG);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getTitleText(), "戻る");
}

TEST_F(GamesChartTest, BackAndTheBackKeyCloseThePageBeforeTheFigures) {
    GamesChartLayer* page = openChart();
    ASSERT_NE(page, nullptr);
    // The cast is sound because openChart() found the page among the statistics dialog's own
    // children.
    StatisticsLayer* statistics = static_cast<StatisticsLayer*>(page->getParent());
    tapNode(findTagged<felt::ui::Button>(page->getPanel(), GamesChartLayer::BACK_TAG));
    // Back is given a frame to take effect, while closePopup() further down must have removed the
    // page by the time it returns.
    frames(1);
    EXPECT_EQ(statistics->getChildByTag(StatisticsLayer::CHART_PAGE_TAG), nullptr);
    EXPECT_EQ(statistics->getParent(), table) << "the figures stay";

    tapNode(button(statistics, StatisticsLayer::CHART_TAG));
    ASSERT_NE(statistics->getChildByTag(StatisticsLayer::CHART_PAGE_TAG), nullptr);
    // True means the press was used up by closing the page inside; false means nothing was open
    // inside and the caller has to close the dialog itself.
    EXPECT_TRUE(statistics->closePopup()) << "the back key closes the page";
    EXPECT_EQ(statistics->getChildByTag(StatisticsLayer::CHART_PAGE_TAG), nullptr);
    EXPECT_FALSE(statistics->closePopup()) << "then the owner closes the figures";
}

TEST_F(GamesChartTest, ResetForgetsTheLastGamesAndTheDaysToo) {
    RecentGames::getInstance()->record(true, 60);
    DailyResults::getInstance()->recordWin(*CalendarDay::parse("2026-12-26"), 60);
    StatisticsLayer* statistics = open();
    tapNode(button(statistics, StatisticsLayer::RESET_TAG));
    // Reset answers with a question first, so its OK must be pressed as well.
    auto* question = dynamic_cast<MsgDlg*>(statistics->getChildByTag(StatisticsLayer::QUESTION_TAG));
    ASSERT_NE(question, nullptr);
    tapNode(findTagged<felt::ui::Button>(question->getPanel(), MsgDlg::OK_TAG));
    frames(1);
    // Loading again shows that the saved data was cleared too; had only the memory been emptied,
    // both entries would come back here.
    RecentGames::getInstance()->loadData();
    DailyResults::getInstance()->loadData();
    EXPECT_TRUE(RecentGames::getInstance()->games().empty());
    EXPECT_TRUE(DailyResults::getInstance()->days().empty());
}

}  // namespace
