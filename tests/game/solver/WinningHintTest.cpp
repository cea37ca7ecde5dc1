// WinningHint on a table of plain positions: when it answers (at once, or after its search), what
// (the first step of a line that wins, the loss, or nothing proven), and that the positions along a
// line it knows are answered without another search.
#include "solver/WinningHint.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "felt/core/Director.h"
#include "game/solver/Deals.h"

using solver::HintAnswer;
using solver::Position;
using solver::Step;
using solver::Verdict;
using solver::WinningHint;

namespace {

// A table that is whatever position the test puts on it, or moving.
class FakeTable final : public solver::TableView {
public:
    const std::vector<Card>& dealtCards() const override { return deal; }
    const History& recordedMoves() const override { return history; }
    std::optional<Position> restingPosition() const override { return moving ? std::nullopt : position; }
    bool isMoving() const override { return moving; }

    std::vector<Card> deal;
    History history;
    std::optional<Position> position;
    bool moving = false;
};

class WinningHintTest : public ::testing::Test {
protected:
    void SetUp() override {
        felt::Director::destroyInstance();
        director = felt::Director::getInstance();
    }
    void TearDown() override { felt::Director::destroyInstance(); }

    // Frames of 1 ms of real time each (the worker needs it) until `done`, at most `frames`.
    template <typename Done>
    void runUntil(Done done, int frames = 3000) {
        for (int i = 0; i < frames && !done(); ++i) {
            director->drawFrame(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Runs the queued calls until `hint` has no search left.
    void settle(const WinningHint& hint) {
        runUntil([&] { return !hint.isBusy(); });
        ASSERT_FALSE(hint.isBusy()) << "no answer";
    }
    // The answer of an ask (filled in when it comes), and whether it came inside the ask.
    struct Asked {
        std::optional<HintAnswer> answer;
        bool atOnce = false;
    };
    std::shared_ptr<Asked> ask(WinningHint& hint) {
        auto asked = std::make_shared<Asked>();
        hint.ask([asked](const HintAnswer& answer) { asked->answer = answer; });
        asked->atOnce = asked->answer.has_value();
        return asked;
    }

    felt::Director* director = nullptr;
    FakeTable table;
};

TEST_F(WinningHintTest, AnAskBeforeTheSearchWaitsAndThePositionsOfTheLineAnswerAtOnce) {
    table.position = *Position::fromDeal(solvertest::shuffledDeal(99));
    const solver::Result expected = solver::solve(*table.position);
    ASSERT_EQ(expected.verdict, Verdict::WINNABLE);
    ASSERT_GT(expected.line.size(), 10u);

    WinningHint hint(table);
    std::optional<HintAnswer> answer;
    int calls = 0;
    hint.ask([&](const HintAnswer& a) {
        answer = a;
        ++calls;
    });
    EXPECT_FALSE(answer) << "nothing is known before the search";
    EXPECT_TRUE(hint.isWaiting());
    settle(hint);
    ASSERT_TRUE(answer);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(hint.isWaiting());
    EXPECT_EQ(answer->verdict, Verdict::WINNABLE);
    ASSERT_TRUE(answer->step);
    EXPECT_EQ(*answer->step, expected.line[0]);

    // Following the line: every position is answered inside the ask, with the line's next step, and
    // no search starts.
    for (std::size_t i = 0; i < expected.line.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "step " << i << ": " << expected.line[i]);
        const auto asked = ask(hint);
        ASSERT_TRUE(asked->atOnce);
        ASSERT_TRUE(asked->answer->step);
        EXPECT_EQ(*asked->answer->step, expected.line[i]);
        ASSERT_TRUE(table.position->apply(expected.line[i]));
        hint.positionChanged();
        director->drawFrame(1.0f / 60);
        EXPECT_FALSE(hint.isBusy()) << "a position of the known line is searched again";
    }
    ASSERT_TRUE(table.position->isCleared());
    const auto won = ask(hint);
    ASSERT_TRUE(won->atOnce);
    EXPECT_EQ(won->answer->verdict, Verdict::WINNABLE);
    EXPECT_FALSE(won->answer->step) << "nothing is left to play";
}

TEST_F(WinningHintTest, OffTheLineANewSearchAnswersAndTheHintsStillWin) {
    // A step the line does not take (a draw where it pairs, or the other way round) leads off it;
    // the next answer comes from a new search, and its line wins too.
    Position position = *Position::fromDeal(solvertest::shuffledDeal(21));
    const solver::Result first = solver::solve(position);
    ASSERT_EQ(first.verdict, Verdict::WINNABLE);
    table.position = position;
    WinningHint hint(table);
    hint.positionChanged();
    settle(hint);
    ASSERT_TRUE(ask(hint)->atOnce);

    // Off the line, but still winnable.
    std::optional<Step> detour;
    for (const Step& step : position.legalSteps()) {
        if (step == first.line[0]) continue;
        Position next = position;
        next.apply(step);
        if (solver::solve(next).verdict == Verdict::WINNABLE) {
            detour = step;
            break;
        }
    }
    ASSERT_TRUE(detour);
    ASSERT_TRUE(table.position->apply(*detour));
    auto asked = ask(hint);
    EXPECT_FALSE(asked->atOnce);
    settle(hint);
    ASSERT_TRUE(asked->answer);

    // Played to the end from there, hint by hint.
    int steps = 0;
    while (!table.position->isCleared() && steps < 1000) {
        std::optional<HintAnswer> answer;
        hint.ask([&](const HintAnswer& a) { answer = a; });
        if (!answer) settle(hint);
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->verdict, Verdict::WINNABLE);
        ASSERT_TRUE(answer->step);
        ASSERT_TRUE(table.position->apply(*answer->step)) << *answer->step;
        ++steps;
    }
    EXPECT_TRUE(table.position->isCleared());
}

TEST_F(WinningHintTest, ALostTableAndASearchCutShortSayWhatIsKnown) {
    struct Case {
        const char* name;
        std::vector<Card> deal;
        solver::Limits limits;
        Verdict verdict;
    };
    solver::Limits tiny;
    tiny.maxNodes = 1;
    for (const Case& c : {Case{"lost", solvertest::stuckDeal(), {}, Verdict::NOT_WINNABLE},
                          Case{"cut short", solvertest::shuffledDeal(5), tiny, Verdict::UNKNOWN}}) {
        SCOPED_TRACE(c.name);
        table.position = *Position::fromDeal(c.deal);
        ASSERT_EQ(solver::solve(*table.position, c.limits).verdict, c.verdict);
        WinningHint hint(table, c.limits);
        const auto first = ask(hint);
        EXPECT_FALSE(first->atOnce);
        settle(hint);
        ASSERT_TRUE(first->answer);
        EXPECT_EQ(first->answer->verdict, c.verdict);
        EXPECT_FALSE(first->answer->step);
        // Known now: the same table (also after a draw, for a lost one) answers inside the ask.
        if (c.verdict == Verdict::NOT_WINNABLE) table.position->apply(Step::draw());
        const auto again = ask(hint);
        EXPECT_TRUE(again->atOnce);
        ASSERT_TRUE(again->answer);
        EXPECT_EQ(again->answer->verdict, c.verdict);
    }
}

TEST_F(WinningHintTest, AnAskWhileTheTableMovesIsAnsweredForTheTableAtRest) {
    const Position before = *Position::fromDeal(solvertest::shuffledDeal(99));
    Position after = before;
    ASSERT_TRUE(after.apply(Step::draw()));
    table.position = before;
    WinningHint hint(table);
    hint.positionChanged();
    settle(hint);

    // Mid-draw: nothing to answer yet, however long it takes.
    table.moving = true;
    table.position = after;
    const auto asked = ask(hint);
    EXPECT_FALSE(asked->atOnce);
    runUntil([] { return false; }, 20);
    EXPECT_FALSE(asked->answer);
    EXPECT_TRUE(hint.isWaiting());

    // At rest: the answer is the one of the table after the draw.
    table.moving = false;
    hint.positionChanged();
    settle(hint);
    ASSERT_TRUE(asked->answer);
    ASSERT_TRUE(asked->answer->step);
    Position next = after;
    ASSERT_TRUE(next.apply(*asked->answer->step));
    EXPECT_EQ(solver::solve(next).verdict, Verdict::WINNABLE);
}

TEST_F(WinningHintTest, AForgottenAskAndOneOfAnAdvisorGoneNeverAnswer) {
    table.position = *Position::fromDeal(solvertest::shuffledDeal(118));
    int calls = 0;
    {
        WinningHint hint(table);
        hint.ask([&](const HintAnswer&) { ++calls; });
        hint.forget();
        EXPECT_FALSE(hint.isWaiting());
        settle(hint);
        EXPECT_EQ(calls, 0);
    }
    {
        auto hint = std::make_unique<WinningHint>(table);
        table.position = *Position::fromDeal(solvertest::shuffledDeal(225));
        hint->ask([&](const HintAnswer&) { ++calls; });
        hint.reset();  // its search is cancelled, its queued check finds it gone
        runUntil([] { return false; }, 30);
        EXPECT_EQ(calls, 0);
    }
}

}  // namespace
