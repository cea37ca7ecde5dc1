#include "solver/AsyncSolver.h"

#include <utility>

namespace solver {

void AsyncSolver::start(const Position& position, Limits limits, Callback callback) {
    search_.start(
        [position, limits](const std::atomic<bool>& cancel) mutable {
            limits.cancel = &cancel;
            return solve(position, limits);
        },
        [callback = std::move(callback)](Result result) {
            if (callback) callback(result);
        });
}

}  // namespace solver
