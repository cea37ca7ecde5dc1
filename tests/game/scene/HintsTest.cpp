// "Hints lead to a win" and "Take me back" through the real scene: the hint's search runs on its
// worker thread, the player presses Hint and plays what lights up (or the draw button that pulses),
// and the no-way-back notice's button undoes to the last winnable position.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "felt/io/KeyValueStore.h"
#include "felt/ui/Button.h"
#include "game/scene/SceneFixture.h"
#include "game/solver/Deals.h"
#include "solver/Position.h"
#include "solver/Solver.h"
#include "solver/WinnabilityWatcher.h"
#include "solver/WinningHint.h"
#include "stock/Deck.h"
#include "store/ExtraSettings.h"
#include "tableau/Pyramid.h"
#include "ui/NoWayBackNotice.h"

using solver::Position;
using solver::Spot;
using solver::Step;
using solver::Verdict;

namespace {

constexpr const char* kLost = "This game can no longer be won.";

class HintsTest : public scenetest::SceneFixture {
protected:
    void TearDown() override {
        winningHints(false);
        warn(false);
        SceneFixture::TearDown();
    }

    static void winningHints(bool on) {
        felt::KeyValueStore::shared().setBool(ExtraSettings::WINNING_HINTS_KEY, on);
    }
    static void warn(bool on) {
        felt::KeyValueStore::shared().setBool(ExtraSettings::WARN_UNWINNABLE_KEY, on);
    }

    CardSprite* spriteAt(const Spot& spot) const {
        if (spot.kind == Spot::TOP) return game->getDeck()->getCard1();
        if (spot.kind == Spot::UNDER) return game->getDeck()->getCard2();
        return game->getPyramid()->getRows()[spot.y].getSprite(spot.x);
    }
    // As a player plays it: the draw button, or a tap on the first card and, when the game asks
    // which partner, a tap on the second.
    void play(const Step& step) {
        if (step.kind == Step::DRAW) {
            tapDraw();
        } else {
            const felt::Vec2 partner =
                step.kind == Step::PAIR ? spriteAt(step.second)->getPosition() : felt::Vec2();
            tap(spriteAt(step.first)->getPosition());
            if (game->getMoveStatus() == MOVE_STATUS::TINT) tap(partner);
        }
        idle();
    }

    // Frames in real time (the searches run on threads) until neither search has work left; the
    // cards may still move.
    void awaitSearches() {
        auto busy = [this] {
            const auto* hint = game->getWinningHint();
            const auto* watcher = game->getWinnabilityWatcher();
            return (hint && hint->isBusy()) || (watcher && watcher->isBusy());
        };
        for (int i = 0; i < 3000 && busy(); ++i) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(busy()) << "no answer";
    }
    // The table at rest and both searches answered.
    void settle() {
        idle();
        awaitSearches();
    }
    // Presses Hint and waits for what it shows (a pulse of the draw button still runs).
    void hint() {
        tapHint();
        awaitSearches();
    }
    // Plays what the hint shows, as the player sees it: the highlighted cards (the first, then the
    // second when the game asks which partner), or the draw button when it pulses.
    void playShownHint() {
        ASSERT_NE(game->getShownHint(), MainScene::ShownHint::NONE);
        if (game->getShownHint() == MainScene::ShownHint::DRAW) {
            tapDraw();
        } else {
            const auto& lit = game->getPyramid()->getCandidates();
            ASSERT_FALSE(lit.empty());
            const felt::Vec2 second = lit.size() > 1 ? lit[1]->getPosition() : felt::Vec2();
            tap(lit[0]->getPosition());
            if (game->getMoveStatus() == MOVE_STATUS::TINT) tap(second);
        }
        idle();
    }
    // Hint after hint until the game is won; the number of hints.
    int followHints(int most = 600) {
        int hints = 0;
        while (game->getMoveStatus() != MOVE_STATUS::CLEAR && hints < most && !HasFailure()) {
            hint();
            EXPECT_TRUE(game->isWinningHintShown()) << "hint " << hints;
            playShownHint();
            ++hints;
        }
        return hints;
    }

    std::vector<CardSprite*> lit() const {
        std::vector<CardSprite*> out;
        for (const auto& sprite : game->getPyramid()->getCandidates()) out.push_back(sprite.get());
        return out;
    }
    NoWayBackNotice* notice() const {
        return dynamic_cast<NoWayBackNotice*>(game->getChildByTag(NoWayBackNotice::TAG));
    }
    std::string noticeText() const {
        const NoWayBackNotice* shown = notice();
        return shown && shown->getMessage() ? shown->getMessage()->getString() : "(no notice)";
    }
    Verdict verdictHere() const {
        const std::optional<Position> position = game->restingPosition();
        return position ? solver::solve(*position).verdict : Verdict::UNKNOWN;
    }
    void throughSettings() {
        game->onSettingsCommand();
        frames(10);
        ASSERT_TRUE(game->closeLayer());
        frames(1);
    }
};

TEST_F(HintsTest, TheWinningHintLightsJustTheStepOfTheLineOrPulsesTheDrawButton) {
    const std::vector<Card> deal = solvertest::shuffledDeal(99);
    const solver::Result line = solver::solve(*Position::fromDeal(deal));
    ASSERT_EQ(line.verdict, Verdict::WINNABLE);

    // Off: the tableau's own hint, a whole group of cards.
    winningHints(false);
    start(deal);
    EXPECT_EQ(game->getWinningHint(), nullptr);
    hint();
    const std::vector<CardSprite*> ordinary = lit();

    winningHints(true);
    start(deal);
    ASSERT_NE(game->getWinningHint(), nullptr);
    std::size_t draws = 0, pairs = 0;
    for (std::size_t i = 0; i < line.line.size() && !HasFailure(); ++i) {
        const Step& step = line.line[i];
        SCOPED_TRACE(::testing::Message() << "step " << i << ": " << step);
        hint();
        EXPECT_TRUE(game->isWinningHintShown());
        if (step.kind == Step::DRAW) {
            ++draws;
            EXPECT_EQ(game->getShownHint(), MainScene::ShownHint::DRAW);
            EXPECT_TRUE(lit().empty());
            EXPECT_GT(game->getDrawMenuItem()->getNumberOfRunningActions(), 0u) << "the draw button pulses";
            EXPECT_NE(game->getMoveStatus(), MOVE_STATUS::HINT);
        } else {
            pairs += step.kind == Step::PAIR;
            std::vector<CardSprite*> expected{spriteAt(step.first)};
            if (step.kind == Step::PAIR) expected.push_back(spriteAt(step.second));
            EXPECT_EQ(game->getShownHint(), MainScene::ShownHint::CARDS);
            EXPECT_EQ(lit(), expected);
            EXPECT_EQ(game->getMoveStatus(), MOVE_STATUS::HINT);
            if (i == 0) {
                EXPECT_NE(lit(), ordinary) << "pick a deal whose first step is not the tableau's hint";
            }
        }
        play(step);
    }
    EXPECT_GT(draws, 0u);
    EXPECT_GT(pairs, 0u);
    EXPECT_EQ(game->getMoveStatus(), MOVE_STATUS::CLEAR);
}

TEST_F(HintsTest, FromAnyWinnablePositionFollowingTheHintsWins) {
    // Random moves (kept winnable) first: the hints then start from a position no line of the
    // deal's foresaw.
    winningHints(true);
    std::mt19937 rng(7);
    for (std::uint32_t seed : {21u, 118u, 225u, 310u}) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        const std::vector<Card> deal = solvertest::shuffledDeal(seed);
        if (solver::solve(*Position::fromDeal(deal)).verdict != Verdict::WINNABLE) continue;
        start(deal);
        for (int moves = 0; moves < 12;) {
            const Position here = *game->restingPosition();
            std::vector<Step> steps = here.legalSteps();
            std::shuffle(steps.begin(), steps.end(), rng);
            const auto keeps = std::find_if(steps.begin(), steps.end(), [&](const Step& step) {
                Position next = here;
                bool cleared = false;
                return next.apply(step, &cleared) && !cleared &&
                       solver::solve(next).verdict == Verdict::WINNABLE;
            });
            ASSERT_NE(keeps, steps.end());
            play(*keeps);
            moves += keeps->kind != Step::DRAW;
        }
        ASSERT_EQ(verdictHere(), Verdict::WINNABLE);
        followHints();
        EXPECT_EQ(game->getMoveStatus(), MOVE_STATUS::CLEAR);
        EXPECT_EQ(notice(), nullptr);
    }
}

TEST_F(HintsTest, AHintAskedWhileCardsMoveComesOnceTheyRest) {
    winningHints(true);
    start(solvertest::shuffledDeal(99));
    settle();
    tapDraw();  // the draw flies for a few frames
    ASSERT_TRUE(game->isMoveAnimating());
    game->onHintCommand();
    EXPECT_EQ(game->getShownHint(), MainScene::ShownHint::NONE) << "nothing for a half-done table";
    EXPECT_TRUE(game->getWinningHint()->isWaiting());
    settle();
    EXPECT_TRUE(game->isWinningHintShown());
    const std::optional<solver::HintAnswer> answer = game->getWinningHint()->known(*game->restingPosition());
    ASSERT_TRUE(answer && answer->step);
    if (answer->step->kind == Step::DRAW) {
        EXPECT_EQ(game->getShownHint(), MainScene::ShownHint::DRAW);
    } else {
        EXPECT_EQ(lit().front(), spriteAt(answer->step->first));
    }

    // A touch before the answer drops it: nothing lights up afterwards.
    tapDraw();
    game->onHintCommand();
    tap({320, 900});  // the top bar, away from every card
    settle();
    EXPECT_EQ(game->getShownHint(), MainScene::ShownHint::NONE);
    EXPECT_FALSE(game->getWinningHint()->isWaiting());
}

TEST_F(HintsTest, ALostGameSaysSoInTheWarningsWordsAndShowsTheTableausHint) {
    // Seed 99 is lost by taking the 5 and the 8 of the bottom row first.
    const Step losingMove = Step::pair(Spot::tableau(1, 6), Spot::tableau(2, 6));
    for (bool warned : {false, true}) {
        SCOPED_TRACE(warned ? "with the warning" : "without the warning");
        warn(warned);
        winningHints(false);
        start(solvertest::shuffledDeal(99));
        play(losingMove);
        settle();
        ASSERT_EQ(verdictHere(), Verdict::NOT_WINNABLE);
        if (NoWayBackNotice* shown = notice()) shown->close();
        hint();
        const std::vector<CardSprite*> ordinary = lit();
        const MainScene::ShownHint ordinaryShown = game->getShownHint();
        EXPECT_EQ(notice(), nullptr) << "the tableau's hint says nothing of winning";

        winningHints(true);
        throughSettings();
        settle();
        if (NoWayBackNotice* shown = notice()) shown->close();
        hint();
        EXPECT_FALSE(game->isWinningHintShown());
        EXPECT_EQ(game->getShownHint(), ordinaryShown);
        EXPECT_EQ(lit(), ordinary);
        // With the warning on, its count and its way back; without, the first line alone.
        EXPECT_EQ(noticeText(),
                  warned ? std::string(kLost) + "\n1 undo leads back to a winnable game." : kLost);
        ASSERT_NE(notice(), nullptr);
        EXPECT_EQ(notice()->getTakeBackButton() != nullptr, warned);
    }
}

TEST_F(HintsTest, TakeMeBackUndoesTheCountedMovesOneAfterAnotherToAWinnableTable) {
    const Step losingMove = Step::pair(Spot::tableau(1, 6), Spot::tableau(2, 6));
    warn(false);
    start(solvertest::shuffledDeal(99));
    play(Step::draw());
    play(losingMove);
    play(Step::draw());
    play(Step::draw());
    warn(true);  // turned on now: the count goes back over the moves made meanwhile
    throughSettings();
    settle();
    ASSERT_EQ(noticeText(), std::string(kLost) + "\n3 undos lead back to a winnable game.");
    felt::ui::Button* button = notice()->getTakeBackButton();
    ASSERT_NE(button, nullptr);
    // Playing on under the notice: its count follows, and so does the button.
    play(Step::draw());
    ASSERT_EQ(noticeText(), std::string(kLost) + "\n4 undos lead back to a winnable game.");
    const felt::Rect band = notice()->getPanel()->getBoundingBox();
    EXPECT_LE(notice()->getMessage()->getBoundingBox().getMaxX(), centreOf(button).x);
    EXPECT_GE(notice()->getMessage()->getBoundingBox().getMinY(), band.getMinY());
    const std::size_t moves = game->historyRef().size();
    ASSERT_EQ(moves, 5u);

    // The B key presses it as a tap would.
    view()->keyPressed(felt::KeyCode::B);
    view()->keyReleased(felt::KeyCode::B);
    frames(1);
    EXPECT_EQ(notice(), nullptr) << "the notice closes";
    EXPECT_TRUE(game->isTakingBack());
    EXPECT_GE(game->historyRef().size(), moves - 1) << "one undo at a time, each with its animation";
    settle();
    EXPECT_FALSE(game->isTakingBack());
    EXPECT_EQ(game->historyRef().size(), moves - 4);
    EXPECT_EQ(verdictHere(), Verdict::WINNABLE);
    EXPECT_EQ(notice(), nullptr);
    EXPECT_TRUE(game->getUndoMenu()->isEnabled());

    // A deal lost from the start has no way back to offer.
    start(solvertest::stuckDeal());
    settle();
    ASSERT_EQ(noticeText(), std::string(kLost) + "\nNot even the deal could be won.");
    EXPECT_EQ(notice()->getTakeBackButton(), nullptr);
}

TEST_F(HintsTest, ATouchOnTheWayBackStopsIt) {
    const Step losingMove = Step::pair(Spot::tableau(1, 6), Spot::tableau(2, 6));
    warn(false);
    start(solvertest::shuffledDeal(99));
    play(losingMove);
    for (int i = 0; i < 5; ++i) play(Step::draw());
    warn(true);
    throughSettings();
    settle();
    ASSERT_EQ(noticeText(), std::string(kLost) + "\n6 undos lead back to a winnable game.");
    tap(centreOf(notice()->getTakeBackButton()));
    for (int i = 0; i < 60 && game->historyRef().size() > 4; ++i) frames(1);
    ASSERT_EQ(game->historyRef().size(), 4u);
    tap({320, 900});
    settle();
    EXPECT_FALSE(game->isTakingBack());
    EXPECT_GE(game->historyRef().size(), 3u) << "at most the undo already running ends";
}

}  // namespace
