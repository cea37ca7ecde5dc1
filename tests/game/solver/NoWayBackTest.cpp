// "Warn when the game can no longer be won" and "Winnable deals only" through the real scene: moves
// are played by touches and buttons, the watcher's searches run on their worker thread, and what the
// player sees is the notice on the table.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "felt/io/KeyValueStore.h"
#include "game/scene/SceneFixture.h"
#include "game/solver/Deals.h"
#include "solver/Position.h"
#include "solver/Solver.h"
#include "solver/WinnabilityWatcher.h"
#include "store/ExtraSettings.h"
#include "ui/NoWayBackNotice.h"

using solver::LossReport;
using solver::Position;
using solver::Spot;
using solver::Step;
using solver::Verdict;
using solver::WinnabilityWatcher;

namespace {

constexpr const char* kLost = "This game can no longer be won.";

class NoWayBackTest : public scenetest::SceneFixture {
protected:
    // Winnable; taking the 5 and the 8 of the bottom row first loses it.
    const std::vector<Card> deal = solvertest::shuffledDeal(99);
    const Step losingMove = Step::pair(Spot::tableau(1, 6), Spot::tableau(2, 6));

    static void setKey(const char* key, bool on) { felt::KeyValueStore::shared().setBool(key, on); }
    static void warn(bool on) { setKey(ExtraSettings::WARN_UNWINNABLE_KEY, on); }

    // As a player plays it: the draw button, or a tap on the first card and, when the game asks
    // which partner, a tap on the second.
    void play(const Step& step) {
        auto pointOf = [&](const Spot& spot) {
            if (spot.kind == Spot::TOP) return game->getDeck()->getCard1()->getPosition();
            if (spot.kind == Spot::UNDER) return game->getDeck()->getCard2()->getPosition();
            return centre(spot.x, spot.y);
        };
        if (step.kind == Step::DRAW) {
            tapDraw();
        } else {
            const felt::Vec2 partner = step.kind == Step::PAIR ? pointOf(step.second) : felt::Vec2();
            tap(pointOf(step.first));
            if (game->getMoveStatus() == MOVE_STATUS::TINT) tap(partner);
        }
        idle();
    }

    // Waits (in real time: the searches run on a thread) until `watcher`'s check has answered.
    void waitFor(const WinnabilityWatcher* watcher) {
        for (int i = 0; i < 3000 && watcher && watcher->isBusy(); ++i) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(watcher && watcher->isBusy()) << "no answer";
    }
    // The table at rest and the scene's own check answered.
    void settle() {
        idle();
        waitFor(game->getWinnabilityWatcher());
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
    // Opens the settings dialog and closes it with the back key, as after changing a switch there.
    void throughSettings() {
        game->onSettingsCommand();
        frames(10);
        ASSERT_TRUE(game->closeLayer());
        frames(1);
    }
};

TEST_F(NoWayBackTest, TheLosingMoveRaisesTheNoticeWithTheUndosBack) {
    warn(true);
    start(deal);
    settle();
    ASSERT_EQ(verdictHere(), Verdict::WINNABLE);
    EXPECT_EQ(notice(), nullptr);

    play(losingMove);
    settle();
    ASSERT_EQ(verdictHere(), Verdict::NOT_WINNABLE);
    EXPECT_EQ(noticeText(), std::string(kLost) + "\n1 undo leads back to a winnable game.");
    // Under the dialogs, which may open over it (the dead end's comes first).
    EXPECT_LT(notice()->getLocalZOrder(), MainScene::DIALOG_Z);

    // Playing on, and undoing within the lost game, says nothing more.
    notice()->close();
    tapDraw();
    settle();
    EXPECT_EQ(notice(), nullptr);
    game->onUndoCommand();
    settle();
    EXPECT_EQ(notice(), nullptr);

    // Back at the winnable deal, the same mistake is a new losing move.
    game->onUndoCommand();
    settle();
    EXPECT_EQ(notice(), nullptr);
    play(losingMove);
    settle();
    EXPECT_EQ(noticeText(), std::string(kLost) + "\n1 undo leads back to a winnable game.");

    // Undoing the mistake takes the notice away before it would close by itself.
    game->onUndoCommand();
    settle();
    EXPECT_EQ(notice(), nullptr);
}

TEST_F(NoWayBackTest, WinnablePositionsRaiseNothing) {
    warn(true);
    start(deal);
    settle();
    const solver::Result result = solver::solve(*game->restingPosition());
    ASSERT_EQ(result.verdict, Verdict::WINNABLE);
    for (std::size_t i = 0; i < result.line.size() && !HasFailure(); ++i) {
        SCOPED_TRACE(::testing::Message() << "step " << i << ": " << result.line[i]);
        play(result.line[i]);
        settle();
        EXPECT_EQ(notice(), nullptr);
    }
    EXPECT_EQ(game->getMoveStatus(), MOVE_STATUS::CLEAR);
}

TEST_F(NoWayBackTest, OffRaisesNothingAndTurnedOnItCountsBackOverEarlierMoves) {
    warn(false);
    start(deal);
    play(losingMove);
    play(Step::draw());
    play(Step::draw());
    frames(30);
    EXPECT_EQ(game->getWinnabilityWatcher(), nullptr);
    EXPECT_EQ(notice(), nullptr);

    // Turned on in the settings: the moves made meanwhile are replayed from the deal.
    warn(true);
    throughSettings();
    settle();
    EXPECT_EQ(noticeText(), std::string(kLost) + "\n3 undos lead back to a winnable game.");

    warn(false);
    throughSettings();
    EXPECT_EQ(game->getWinnabilityWatcher(), nullptr);
    EXPECT_EQ(notice(), nullptr);
    game->onUndoCommand();
    idle();
    EXPECT_EQ(notice(), nullptr);
}

TEST_F(NoWayBackTest, ARestoredGameCountsBackThroughItsSavedMoves) {
    warn(true);
    start(deal);
    play(Step::draw());
    play(losingMove);
    settle();
    EXPECT_EQ(noticeText(), std::string(kLost) + "\n1 undo leads back to a winnable game.");
    play(Step::draw());
    game->saveCardsInfo();

    start();  // the saved game comes back
    ASSERT_EQ(game->historyRef().size(), 3u);
    settle();
    EXPECT_EQ(noticeText(), std::string(kLost) + "\n2 undos lead back to a winnable game.");
}

TEST_F(NoWayBackTest, ADealThatCannotBeWonSaysSoOnceDealt) {
    warn(true);
    start(solvertest::stuckDeal());
    settle();
    EXPECT_EQ(noticeText(), std::string(kLost) + "\nNot even the deal could be won.");
}

TEST_F(NoWayBackTest, RandomPlayAndUndoReportExactlyTheLosingMovesWithTheTrueWayBack) {
    // Every kind of step and undos in between. A notice comes exactly after a move from a winnable
    // table to a lost one, and names the undos back to the last winnable table of the line.
    warn(true);
    std::mt19937 rng(5);
    int losingMoves = 0;
    for (std::uint32_t seed : {99u, 21u, 118u, 225u}) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        start(solvertest::shuffledDeal(seed));
        settle();
        std::vector<Verdict> line{verdictHere()};  // the verdict after each recorded move
        ASSERT_EQ(line[0], Verdict::WINNABLE);
        for (int i = 0; i < 60 && !HasFailure() && game->getMoveStatus() != MOVE_STATUS::CLEAR; ++i) {
            if (NoWayBackNotice* shown = notice()) shown->close();
            const bool undo = line.size() > 1 && rng() % 4 == 0;
            if (undo) {
                game->onUndoCommand();
                line.pop_back();
                idle();
            } else {
                const std::vector<Step> steps = game->restingPosition()->legalSteps();
                ASSERT_FALSE(steps.empty());
                const Step step = steps[rng() % steps.size()];
                SCOPED_TRACE(::testing::Message() << "step " << i << ": " << step);
                play(step);
                if (game->getMoveStatus() == MOVE_STATUS::CLEAR) break;
                line.push_back(verdictHere());
            }
            if (game->getChildByTag(MainScene::MSG_DLG_TAG)) view()->keyReleased(felt::KeyCode::BACK);
            settle();
            ASSERT_EQ(game->historyRef().size() + 1, line.size());

            const bool losingMove =
                !undo && line.back() == Verdict::NOT_WINNABLE && line[line.size() - 2] == Verdict::WINNABLE;
            losingMoves += losingMove;
            EXPECT_EQ(notice() != nullptr, losingMove) << "after " << (undo ? "an undo" : "a move");
            if (notice()) {
                std::size_t winnable = line.size() - 1;
                while (line[winnable] != Verdict::WINNABLE) --winnable;
                const int undos = static_cast<int>(line.size() - 1 - winnable);
                EXPECT_EQ(noticeText(), NoWayBackNotice::messageFor(false, undos));
            }
        }
    }
    EXPECT_GT(losingMoves, 0);
}

TEST_F(NoWayBackTest, AFullHistoryStillGetsItsNoticeWithoutACount) {
    // The oldest moves of a full history are gone: the deal no longer replays to the table, and
    // only the positions seen on it are known.
    warn(true);
    start(deal);
    settle();
    History full;
    const Card card(1, Card::CLUBS);
    for (std::size_t i = 1; i < History::LIMIT; ++i) full.add(&card);
    game->setHistory(full);
    play(Step::draw());
    settle();
    ASSERT_EQ(game->historyRef().size(), History::LIMIT);
    EXPECT_EQ(notice(), nullptr);

    play(losingMove);
    settle();
    ASSERT_EQ(verdictHere(), Verdict::NOT_WINNABLE);
    EXPECT_EQ(noticeText(), kLost);
}

TEST_F(NoWayBackTest, AnUnknownAnswerSaysNothing) {
    start(deal);
    std::vector<std::optional<LossReport>> capped, full;
    solver::Limits tiny;
    tiny.maxNodes = 1;  // this position needs a few hundred
    WinnabilityWatcher cappedWatcher(
        *game, [&](const std::optional<LossReport>& r) { capped.push_back(r); }, tiny);
    WinnabilityWatcher fullWatcher(*game, [&](const std::optional<LossReport>& r) { full.push_back(r); });

    play(losingMove);
    cappedWatcher.positionChanged();
    fullWatcher.positionChanged();
    waitFor(&cappedWatcher);
    waitFor(&fullWatcher);
    EXPECT_TRUE(capped.empty());
    ASSERT_EQ(full.size(), 1u);
    ASSERT_TRUE(full[0]);
    EXPECT_EQ(full[0]->moves, 1u);
    EXPECT_EQ(full[0]->undos, 1);
    EXPECT_FALSE(full[0]->fromDeal);
}

TEST_F(NoWayBackTest, WinnableOnlyNewGamesAreProvenWinnableAndRetryKeepsTheDeal) {
    setKey(ExtraSettings::WINNABLE_ONLY_KEY, true);
    for (int i = 0; i < 20 && !HasFailure(); ++i) {
        SCOPED_TRACE(::testing::Message() << "game " << i);
        start();
        const std::vector<Card>& dealt = game->getDealOrder();
        ASSERT_EQ(dealt.size(), 52u);
        EXPECT_EQ(solver::solve(*Position::fromDeal(dealt)).verdict, Verdict::WINNABLE);
        // Dealt as a new game is dealt: the table is the deal, play can begin.
        EXPECT_TRUE(*game->restingPosition() == *Position::fromDeal(dealt));
        EXPECT_EQ(game->getMoveStatus(), MOVE_STATUS::MOVE);
        EXPECT_FALSE(game->isRetryGame());
        EXPECT_FALSE(game->historyRef().canUndo());
    }

    const std::vector<Card> kept = game->getDealOrder();
    tapNew();
    tapDialogButton(MsgDlg::MIDDLE_TAG);  // Retry
    running();
    idle();
    EXPECT_TRUE(*Position::fromDeal(game->getDealOrder()) == *Position::fromDeal(kept));

    tapNew();
    tapDialogButton(MsgDlg::OK_TAG);  // New Game
    running();
    idle();
    EXPECT_FALSE(*Position::fromDeal(game->getDealOrder()) == *Position::fromDeal(kept));
    EXPECT_EQ(solver::solve(*Position::fromDeal(game->getDealOrder())).verdict, Verdict::WINNABLE);
}

}  // namespace
