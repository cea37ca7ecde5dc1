// The solver and the real scene: positions read from the scene, winning lines played through its
// touch handlers and draw button to the clear display, and the dead-end dialog. After every step the
// scene's position must be exactly the one the model predicts (cursor and shown cards included), so
// a difference between the model and the game shows at the step that causes it.
#include <gtest/gtest.h>

#include <random>

#include "felt/io/KeyValueStore.h"
#include "game/scene/SceneFixture.h"
#include "game/solver/Deals.h"
#include "solver/Position.h"
#include "solver/Solver.h"

using solver::Position;
using solver::Spot;
using solver::Step;
using solver::Verdict;

namespace {

class SolverReplayTest : public scenetest::SceneFixture {
protected:
    felt::Vec2 pointOf(const Spot& spot) {
        switch (spot.kind) {
            case Spot::TOP:
                return game->getDeck()->getCard1()->getPosition();
            case Spot::UNDER:
                return game->getDeck()->getCard2()->getPosition();
            case Spot::TABLEAU:
                break;
        }
        return centre(spot.x, spot.y);
    }

    // Plays one step as a player does: the draw button, or a tap on the first card and, when the
    // game asks which partner, a tap on the second.
    void play(const Step& step) {
        switch (step.kind) {
            case Step::DRAW:
                tapDraw();
                break;
            case Step::KING:
                tap(pointOf(step.first));
                break;
            case Step::PAIR: {
                const felt::Vec2 partner = pointOf(step.second);
                tap(pointOf(step.first));
                if (game->getMoveStatus() == MOVE_STATUS::TINT) tap(partner);
                break;
            }
        }
        idle();
    }

    // The scene's position, which must be there whenever the table is at rest.
    Position scenePosition() {
        std::optional<Position> position = game->restingPosition();
        EXPECT_TRUE(position);
        return position.value_or(Position{});
    }

    // Plays `steps` from the scene's position, checking the scene against the model after each.
    void playChecked(const std::vector<Step>& steps) {
        Position model = scenePosition();
        for (std::size_t i = 0; i < steps.size() && !HasFailure(); ++i) {
            SCOPED_TRACE(::testing::Message() << "step " << i << ": " << steps[i]);
            ASSERT_TRUE(model.apply(steps[i]));
            play(steps[i]);
            if (model.isCleared()) {
                EXPECT_EQ(game->getMoveStatus(), MOVE_STATUS::CLEAR);
                return;
            }
            EXPECT_TRUE(scenePosition() == model);
        }
    }

    // Solves the scene's position and plays the line to the win.
    void winFromHere() {
        const solver::Result result = solver::solve(scenePosition());
        ASSERT_EQ(result.verdict, Verdict::WINNABLE);
        const int won = felt::KeyValueStore::shared().getInt("clearCntKey", 0);
        playChecked(result.line);
        ASSERT_EQ(game->getMoveStatus(), MOVE_STATUS::CLEAR);
        frames(90);  // the clear display starts in the next step of the actions
        EXPECT_EQ(felt::KeyValueStore::shared().getInt("clearCntKey", 0), won + 1);
        EXPECT_EQ(game->getDeck()->getCard1(), nullptr);
        EXPECT_EQ(game->getDeck()->getCard2(), nullptr);
    }

    MsgDlg* dialog() const { return dynamic_cast<MsgDlg*>(game->getChildByTag(MainScene::MSG_DLG_TAG)); }
};

TEST_F(SolverReplayTest, WinningLinesPlayToTheClearDisplay) {
    std::vector<std::vector<Card>> deals{solvertest::easyDeal()};
    for (std::uint32_t seed = 1; deals.size() < 4; ++seed) {
        const std::vector<Card> deal = solvertest::shuffledDeal(seed);
        if (solver::solve(*Position::fromDeal(deal)).verdict == Verdict::WINNABLE) deals.push_back(deal);
    }
    for (std::size_t i = 0; i < deals.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "deal " << i);
        // With and without the turning animation: the shown cards change at other moments.
        felt::KeyValueStore::shared().setBool("flipKey", i % 2 == 0);
        start(deals[i]);
        EXPECT_TRUE(scenePosition() == *Position::fromDeal(deals[i]));
        winFromHere();
    }
}

TEST_F(SolverReplayTest, RandomPlayThenTheSolversWin) {
    // Every kind of step the game has, the ones the solver never needs included (the two waste cards
    // together, a King from the waste, recycles); then, when the position is still winnable, its
    // line from there. A dead-end dialog on the way always goes with "not winnable".
    std::mt19937 rng(11);
    int wins = 0;
    for (std::uint32_t seed = 100; seed < 106; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        start(solvertest::shuffledDeal(seed));
        Position model = scenePosition();
        for (int i = 0; i < 40 && !HasFailure(); ++i) {
            std::vector<Step> steps = model.legalSteps();
            if (steps.empty()) break;
            const Step step = steps[rng() % steps.size()];
            SCOPED_TRACE(::testing::Message() << "random step " << i << ": " << step);
            ASSERT_TRUE(model.apply(step));
            play(step);
            if (model.isCleared()) break;
            ASSERT_TRUE(scenePosition() == model);
            if (dialog()) {
                EXPECT_EQ(solver::solve(model).verdict, Verdict::NOT_WINNABLE);
                view()->keyReleased(felt::KeyCode::BACK);  // closes it; play goes on
                frames(1);
            }
        }
        if (HasFailure()) return;
        if (game->getMoveStatus() != MOVE_STATUS::CLEAR &&
            solver::solve(model).verdict == Verdict::WINNABLE) {
            winFromHere();
            ++wins;
        }
    }
    EXPECT_GT(wins, 0);
}

TEST_F(SolverReplayTest, TheDeadEndDialogMeansNotWinnable) {
    start(solvertest::stuckDeal());
    for (int i = 0; i < 25 && !dialog(); ++i) {
        tapDraw();
        idle();
    }
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(solver::solve(scenePosition()).verdict, Verdict::NOT_WINNABLE);
}

TEST_F(SolverReplayTest, NoPositionWhileTheTableMoves) {
    start(solvertest::easyDeal(), false);
    EXPECT_FALSE(game->restingPosition()) << "during the deal";
    idle();
    tapDraw();
    idle();
    tapDraw();  // the first card slides aside
    EXPECT_FALSE(game->restingPosition()) << "during a draw";
    idle();
    tap(centre(5, 6));  // the 5 flies to the top waste card, an 8
    EXPECT_FALSE(game->restingPosition()) << "during a move";
    frames(6);
    EXPECT_FALSE(game->restingPosition()) << "waiting for the automatic draw";
    idle();
    const std::optional<Position> after = game->restingPosition();
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->isRemoved(solver::placeIndex(5, 6)));
    EXPECT_EQ(after->valid, 0xffffffu & ~2u);
    EXPECT_EQ(after->top, 2);
    EXPECT_EQ(after->under, 0);
}

}  // namespace
