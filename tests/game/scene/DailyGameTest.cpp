// The deal of the day in the game scene: offered by the New dialog only while its switch is on, dealt
// from today's date, still the day's deal after Retry and after a restart, and its end recorded for
// its day (won with its time, or played) and among the last games.
#include <cstdlib>

#include <gtest/gtest.h>

#include "felt/io/KeyValueStore.h"
#include "game/scene/SceneFixture.h"
#include "solver/DailyDeal.h"
#include "solver/Position.h"
#include "solver/Solver.h"
#include "stock/Deck.h"
#include "store/DailyResults.h"
#include "store/ExtraSettings.h"
#include "store/RecentGames.h"
#include "ui/MsgDlg.h"

namespace {

using scenetest::readDealFile;

constexpr const char* kToday = "2026-12-26";

bool sameDeal(const std::vector<Card>& a, const std::vector<Card>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Card& x, const Card& y) { return x.isSame(y); });
}

class DailyGameTest : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        setenv(CalendarDay::DATE_VARIABLE, kToday, 1);
        DailyResults::getInstance()->loadData();
        RecentGames::getInstance()->loadData();
    }
    void TearDown() override {
        unsetenv(CalendarDay::DATE_VARIABLE);
        SceneFixture::TearDown();
        DailyResults::getInstance()->loadData();
        RecentGames::getInstance()->loadData();
    }
    static CalendarDay today() { return *CalendarDay::parse(kToday); }
    // Today's deal through the New dialog (the switch on).
    void startDaily() {
        felt::KeyValueStore::shared().setBool(ExtraSettings::DAILY_DEAL_KEY, true);
        tapNew();
        tapDialogButton(MsgDlg::LOWER_TAG);
        running();
        idle();
    }
    static std::optional<DailyResults::Day> todays() { return DailyResults::getInstance()->result(today()); }
};

}  // namespace

TEST_F(DailyGameTest, TheNewDialogOffersTodaysDealOnlyWhileItsSwitchIsOn) {
    start();
    tapNew();
    ASSERT_NE(messageDialog(), nullptr);
    EXPECT_EQ(messageDialog()->getPanel()->getChildByTag(MsgDlg::LOWER_TAG), nullptr) << "off by default";
    view()->keyReleased(felt::KeyCode::BACK);
    idle();

    felt::KeyValueStore::shared().setBool(ExtraSettings::DAILY_DEAL_KEY, true);
    tapNew();
    ASSERT_NE(messageDialog(), nullptr);
    felt::Node* panel = messageDialog()->getPanel();
    auto* daily = dynamic_cast<felt::ui::Button*>(panel->getChildByTag(MsgDlg::LOWER_TAG));
    ASSERT_NE(daily, nullptr);
    EXPECT_EQ(daily->getTitleText(), "Deal of the day");
    // Four rows, bottom to top: Cancel, the deal of the day, Retry, New Game.
    float below = -1;
    for (int tag : {MsgDlg::CANCEL_TAG, MsgDlg::LOWER_TAG, MsgDlg::MIDDLE_TAG, MsgDlg::OK_TAG}) {
        felt::Node* button = panel->getChildByTag(tag);
        ASSERT_NE(button, nullptr) << tag;
        EXPECT_GT(button->getPositionY(), below + 58) << "rows a button's height apart, tag " << tag;
        below = button->getPositionY();
    }

    tapDialogButton(MsgDlg::LOWER_TAG);
    running();
    idle();
    ASSERT_TRUE(game->getDailyDay());
    EXPECT_EQ(*game->getDailyDay(), today());
    EXPECT_TRUE(sameDeal(game->getDealOrder(), solver::dailyDeal(today())->deal));
    EXPECT_EQ(game->getMoveStatus(), MOVE_STATUS::MOVE);
}

TEST_F(DailyGameTest, RetryAndARestartKeepTheDaysDeal) {
    start();
    startDaily();
    const std::vector<Card> deal = game->getDealOrder();
    tapDraw();
    idle();
    tapNew();
    tapDialogButton(MsgDlg::MIDDLE_TAG);  // Retry
    running();
    idle();
    ASSERT_TRUE(game->getDailyDay());
    EXPECT_EQ(*game->getDailyDay(), today());
    EXPECT_TRUE(sameDeal(game->getDealOrder(), deal));
    ASSERT_TRUE(todays());
    EXPECT_FALSE(todays()->won) << "the retried game was played and left";

    tapDraw();
    idle();
    game->saveCardsInfo();
    EXPECT_EQ(savedGame().at("daily").asString(), kToday);
    start();  // the next launch resumes it
    ASSERT_TRUE(game->getDailyDay());
    EXPECT_EQ(*game->getDailyDay(), today());

    // Another deal is not the day's, and its saved game says so.
    tapNew();
    tapDialogButton(MsgDlg::OK_TAG);
    running();
    idle();
    EXPECT_FALSE(game->getDailyDay());
    tapDraw();
    idle();
    game->saveCardsInfo();
    EXPECT_EQ(savedGame().count("daily"), 0u);
}

TEST_F(DailyGameTest, ASavedDayThatIsNotADateOrNotTheseCardsOnlyLosesTheDay) {
    start(readDealFile(scenetest::dataDir() / "winnable.deal"));
    game->saveCardsInfo();
    const felt::Variant days[] = {felt::Variant(std::string("2026-02-30")), felt::Variant(20261226),
                                  felt::Variant(std::string(kToday))};  // the last: today, another deal
    for (const felt::Variant& day : days) {
        VariantMap saved = savedGame();
        saved["daily"] = day;
        writeSavedGame(saved);
        start();
        EXPECT_TRUE(game->getRestoreRefusal().empty()) << "resumed";
        EXPECT_FALSE(game->getDailyDay());
    }
}

TEST_F(DailyGameTest, TheDaysDealResumedAndWonCountsForItsDayAndAmongTheLastGames) {
    // The deal of the 24th, begun that day and won after a restart on the 26th: the win is the 24th's.
    setenv(CalendarDay::DATE_VARIABLE, "2026-12-24", 1);
    DailyResults::getInstance()->recordWin(*CalendarDay::parse("2026-12-23"), 99);
    start();
    startDaily();
    tapDraw();
    idle();
    game->saveCardsInfo();
    setenv(CalendarDay::DATE_VARIABLE, kToday, 1);
    start();
    ASSERT_TRUE(game->getDailyDay());
    ASSERT_EQ(game->getDailyDay()->text(), "2026-12-24");

    // The solver's line, played as a player would.
    const std::optional<solver::Position> position = game->restingPosition();
    ASSERT_TRUE(position);
    const solver::Result result = solver::solve(*position);
    ASSERT_EQ(result.verdict, solver::Verdict::WINNABLE);
    const auto pointOf = [this](const solver::Spot& spot) {
        if (spot.kind == solver::Spot::TOP) return game->getDeck()->getCard1()->getPosition();
        if (spot.kind == solver::Spot::UNDER) return game->getDeck()->getCard2()->getPosition();
        return centre(spot.x, spot.y);
    };
    for (const solver::Step& step : result.line) {
        if (step.kind == solver::Step::DRAW) {
            tapDraw();
        } else {
            const felt::Vec2 partner = step.kind == solver::Step::PAIR ? pointOf(step.second) : felt::Vec2();
            tap(pointOf(step.first));
            if (game->getMoveStatus() == MOVE_STATUS::TINT) tap(partner);
        }
        idle();
    }
    ASSERT_EQ(game->getMoveStatus(), MOVE_STATUS::CLEAR);
    frames(2);

    DailyResults::getInstance()->loadData();  // from the file
    const auto day = DailyResults::getInstance()->result(*CalendarDay::parse("2026-12-24"));
    ASSERT_TRUE(day);
    EXPECT_TRUE(day->won);
    EXPECT_FLOAT_EQ(day->seconds, game->getTime());
    EXPECT_FALSE(todays());
    EXPECT_EQ(DailyResults::getInstance()->streak(today()), 0) << "the 25th was missed";
    EXPECT_EQ(DailyResults::getInstance()->bestStreak(), 2);
    RecentGames::getInstance()->loadData();
    ASSERT_FALSE(RecentGames::getInstance()->games().empty());
    EXPECT_EQ(RecentGames::getInstance()->games().back(), (RecentGames::Game{true, game->getTime()}));
}

TEST_F(DailyGameTest, EveryGameLeftAfterPlayJoinsTheLastGamesAndAnUntouchedOneDoesNot) {
    start();
    tapNew();
    tapDialogButton(MsgDlg::OK_TAG);  // no play yet: not a game of the chart
    running();
    idle();
    EXPECT_TRUE(RecentGames::getInstance()->games().empty());

    tapDraw();
    idle();
    frames(90);  // the clock runs
    const float played = game->getTime();
    ASSERT_GT(played, 0);
    tapNew();
    tapDialogButton(MsgDlg::OK_TAG);
    running();
    idle();
    ASSERT_EQ(RecentGames::getInstance()->games().size(), 1u);
    const RecentGames::Game left = RecentGames::getInstance()->games().back();
    EXPECT_FALSE(left.won);
    EXPECT_NEAR(left.seconds, played, 0.25) << "the clock as the game was left (the taps take frames)";
    EXPECT_TRUE(DailyResults::getInstance()->days().empty()) << "not a deal of the day";
}
