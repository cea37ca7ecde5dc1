/*
 * The object, the worker and the queued answer share one Job, whose flags decide whether the
 * callback still runs.
 */
#include "solver/AsyncSolver.h"

#include "felt/core/Director.h"

namespace solver {

AsyncSolver::~AsyncSolver() {
    cancel();
}

void AsyncSolver::cancel() {
    if (job) job->cancelled = true;
    // The worker's lambda holds its own reference, so the flag it polls through limits.cancel
    // outlives this reset.
    job.reset();
    if (worker.joinable()) worker.join();
}

void AsyncSolver::start(const Position& position, Limits limits, Callback callback) {
    cancel();
    job = std::make_shared<Job>();
    worker = felt::Worker([job = job, position, limits, callback = std::move(callback)]() mutable {
        limits.cancel = &job->cancelled;
        Result result = solve(position, limits);
        // A search that saw the flag has no usable verdict, so nothing is queued.
        if (result.cancelled) return;
        felt::Director::post([job, result = std::move(result), callback = std::move(callback)] {
            // Cancelled on the game thread after the result was queued: drop it.
            if (job->cancelled || job->finished) return;
            job->finished = true;
            if (callback) callback(result);
        });
    });
}

}  // namespace solver
