// The hint that leads to a win ("Hints lead to a win"): for the table at rest, the first step of a
// winning line, or that the game can no longer be won. The scene calls positionChanged() after every
// move, undo and deal; once that game-thread call is over the advisor reads the resting table and,
// unless it already knows the answer, solves it on a worker (BackgroundSearch), so the answer is
// usually there before Hint is pressed. ask() hands the answer to its callback: at once when it is
// known, otherwise when the search for the table ends (an ask made while cards still move waits for
// the rest and the search that follows it).
//
// A known winning line answers every position along it without a search: a player who plays the
// step shown reaches the next position of the same line, so the hints followed from any winnable
// position play one line to the taking of the apex. Draws are steps of the line (the draw button,
// also when it turns the waste back), so a hint may be the draw button.
//
// Game thread only, except the search itself. The owner of the table (the game scene) owns the
// advisor and outlives it.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "solver/BackgroundSearch.h"
#include "solver/Position.h"
#include "solver/Solver.h"
#include "solver/Step.h"
#include "solver/TableView.h"

namespace solver {

struct HintAnswer {
    // WINNABLE, NOT_WINNABLE, or UNKNOWN when the search gave up (node cap): then nothing is proven.
    Verdict verdict = Verdict::UNKNOWN;
    // When WINNABLE: the first step of the winning line (nothing for a position already won).
    std::optional<Step> step;
};

class WinningHint final {
public:
    using Callback = std::function<void(const HintAnswer& answer)>;

    // `limits.wantLine` is set and `limits.cancel` replaced by the search's own flag.
    explicit WinningHint(const TableView& table, Limits limits = {});
    ~WinningHint();
    WinningHint(const WinningHint&) = delete;
    WinningHint& operator=(const WinningHint&) = delete;

    // The table may have changed: find its answer once the current game-thread call has returned.
    // Calls while the table is still moving are harmless; the call at the end of the move counts.
    void positionChanged();

    // The answer for the table at rest: `callback` runs on the game thread, inside this call when
    // the answer is known, else once the search for the resting table ends (started inside this call
    // when the table is at rest and no search for it runs). A newer ask replaces a waiting one;
    // forget() drops it. A waiting callback is dropped when the advisor goes.
    void ask(Callback callback);
    void forget() { waiting_ = nullptr; }
    // An ask waits for its answer.
    bool isWaiting() const { return static_cast<bool>(waiting_); }

    // A check is queued, or its search is running or its answer queued.
    bool isBusy() const { return pending_ || search_.isRunning(); }
    // Blocks until the running search, if any, is over (its answer queued for the game thread), for
    // at most `limit`; false when it is still searching. Changes nothing.
    bool waitForSearch(std::chrono::milliseconds limit) const { return search_.waitUntilOver(limit); }

    // The answer for `position` from what the advisor knows, without a search.
    std::optional<HintAnswer> known(const Position& position) const;

private:
    // The last answer found: the verdict of `start` and, when winnable, its line.
    struct Line {
        Position start;
        Verdict verdict = Verdict::UNKNOWN;
        std::vector<Step> steps;
    };

    void check();
    void finished(const Position& searched, const Result& result);
    // Hands the known answer for the table at rest to a waiting ask; false when it is not known.
    bool answerWaiting();

    const TableView& table_;
    Limits limits_;
    std::optional<Line> line_;
    Callback waiting_;
    bool pending_ = false;                                    // a check is queued
    std::optional<Position> searching_;                       // the table of the running search
    std::shared_ptr<char> alive_ = std::make_shared<char>();  // queued calls hold it weakly
    BackgroundSearch<Result> search_;                         // last: cancelled first when destroyed
};

}  // namespace solver
