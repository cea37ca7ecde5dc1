#include "solver/AsyncSolver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "felt/core/Director.h"
#include "game/solver/Deals.h"

using solver::AsyncSolver;
using solver::Position;
using solver::Result;
using solver::Verdict;

namespace {

class AsyncSolverTest : public ::testing::Test {
protected:
    void SetUp() override {
        felt::Director::destroyInstance();
        director = felt::Director::getInstance();
    }
    void TearDown() override { felt::Director::destroyInstance(); }

    // Frames of 1 ms of real time each (the worker needs it) until `done`, at most `frames`.
    template <typename Done>
    void runUntil(Done done, int frames = 2000) {
        for (int i = 0; i < frames && !done(); ++i) {
            director->drawFrame(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    felt::Director* director = nullptr;
};

TEST_F(AsyncSolverTest, TheAnswerArrivesOnTheGameThread) {
    const Position position = *Position::fromDeal(solvertest::shuffledDeal(5));
    const Result expected = solver::solve(position);
    AsyncSolver async;
    std::optional<Result> answer;
    std::thread::id calledOn;
    async.start(position, {}, [&](const Result& result) {
        answer = result;
        calledOn = std::this_thread::get_id();
    });
    EXPECT_TRUE(async.isRunning());
    runUntil([&] { return answer.has_value(); });
    ASSERT_TRUE(answer);
    EXPECT_EQ(calledOn, std::this_thread::get_id());
    EXPECT_EQ(answer->verdict, expected.verdict);
    EXPECT_EQ(answer->line, expected.line);
    EXPECT_FALSE(async.isRunning());
}

TEST_F(AsyncSolverTest, ACancelledSearchNeverCallsBack) {
    const Position position = *Position::fromDeal(solvertest::shuffledDeal(6));
    int calls = 0;
    auto count = [&](const Result&) { ++calls; };

    {
        // Cancelled after the worker has certainly queued its answer, before the frame that runs it.
        AsyncSolver async;
        async.start(position, {}, count);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        async.cancel();
        EXPECT_FALSE(async.isRunning());
        runUntil([] { return false; }, 50);
        EXPECT_EQ(calls, 0);

        // A new search replaces the running one: only the second answers.
        std::optional<Verdict> second;
        async.start(position, {}, count);
        async.start(position, {}, [&](const Result& result) { second = result.verdict; });
        runUntil([&] { return second.has_value(); });
        EXPECT_TRUE(second);
        EXPECT_EQ(calls, 0);

        async.start(position, {}, count);
    }  // destroyed while searching or with the answer queued
    runUntil([] { return false; }, 50);
    EXPECT_EQ(calls, 0);
}

}  // namespace
