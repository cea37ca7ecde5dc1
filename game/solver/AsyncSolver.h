// Runs solve() on a worker thread and hands the result to the game thread through the director's
// queue (felt::Director::post), so a search never holds up a frame. One search at a time: starting
// another or cancelling stops the running one, and a cancelled search never calls back, even when
// its result was already queued. Made, used and destroyed on the game thread; the destructor
// cancels and waits for the worker, which stops within a few hundred positions.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "felt/core/Worker.h"

#include "solver/Solver.h"

namespace solver {

class AsyncSolver final {
public:
    using Callback = std::function<void(const Result& result)>;

    AsyncSolver() = default;
    ~AsyncSolver();
    AsyncSolver(const AsyncSolver&) = delete;
    AsyncSolver& operator=(const AsyncSolver&) = delete;

    // Cancels the running search, then solves `position` off the game thread; `callback` runs on
    // the game thread with the result unless the search is cancelled first. `limits.cancel` is
    // replaced by the solver's own flag.
    void start(const Position& position, Limits limits, Callback callback);
    // Stops the running search; its callback will not run.
    void cancel();
    // A search was started and its callback has neither run nor been cancelled.
    bool isRunning() const { return job && !job->finished && !job->cancelled; }

private:
    struct Job {
        std::atomic<bool> cancelled{false};
        bool finished = false;  // game thread only: the callback ran
    };

    std::shared_ptr<Job> job;
    felt::Worker worker;
};

}  // namespace solver
