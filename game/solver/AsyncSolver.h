// Runs solve() off the game thread (BackgroundSearch) and hands the result to the game thread, so a
// search never holds up a frame. One search at a time: starting another or cancelling stops the
// running one, and a cancelled search never calls back, even when its result was already queued.
// Made, used and destroyed on the game thread.
#pragma once

#include <functional>

#include "solver/BackgroundSearch.h"
#include "solver/Solver.h"

namespace solver {

class AsyncSolver final {
public:
    using Callback = std::function<void(const Result& result)>;

    // Cancels the running search, then solves `position` off the game thread; `callback` runs on
    // the game thread with the result unless the search is cancelled first. `limits.cancel` is
    // replaced by the search's own flag.
    void start(const Position& position, Limits limits, Callback callback);
    // Stops the running search; its callback will not run.
    void cancel() { search_.cancel(); }
    // A search was started and its callback has neither run nor been cancelled.
    bool isRunning() const { return search_.isRunning(); }

private:
    BackgroundSearch<Result> search_;
};

}  // namespace solver
